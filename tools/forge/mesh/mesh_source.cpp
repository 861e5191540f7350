// forge mesh OUT.cpp: the store written as a C++ source that defines engine::stored_mesh.
#include <cstdio>
#include <string>

#include "tools/forge/forge.h"
#include "tools/forge/mesh/store.h"

namespace forge {

int make_mesh_source(const std::string& out_cpp) {
  const std::vector<std::uint8_t> store = mesh::make_store();
  std::FILE* f = std::fopen(out_cpp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "forge: cannot write %s\n", out_cpp.c_str());
    return 1;
  }
  std::fprintf(f,
               "// Made by forge from tools/forge/mesh: do not edit.\n"
               "#include \"engine/mesh_data.h\"\n\n"
               "namespace engine {\n\n"
               "const std::size_t stored_mesh_bytes = %zu;\n"
               "const std::uint8_t stored_mesh[%zu] = {\n",
               store.size(), store.size());
  // Many bytes a line keeps the file small and quick to compile.
  for (std::size_t i = 0; i < store.size(); ++i)
    std::fprintf(f, "%u,%s", store[i], (i % 40 == 39 || i + 1 == store.size()) ? "\n" : "");
  std::fputs("};\n\n}  // namespace engine\n", f);
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "forge: cannot write %s\n", out_cpp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace forge
