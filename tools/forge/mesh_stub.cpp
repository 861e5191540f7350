// Placeholder until the mesh generator lands: writes an empty store.
#include <cstdio>
#include "tools/forge/forge.h"
namespace forge {
int make_mesh_source(const std::string& out_cpp) {
  std::FILE* f = std::fopen(out_cpp.c_str(), "w");
  if (!f) return 1;
  std::fputs("#include \"engine/mesh_data.h\"\n"
             "namespace engine {\nconst std::uint8_t stored_mesh[1] = {0};\nconst std::size_t stored_mesh_bytes = 0;\n}\n", f);
  return std::fclose(f) == 0 ? 0 : 1;
}
}  // namespace forge
