// forge: makes the demo's data.
//   forge mesh OUT.cpp        the mesh store as C++ source
//   forge mesh-preview DIR    a picture of every object of the mesh store
//   forge data DIR            the pictures and the music modules
//   forge --contact-sheet FILE.png [DIR]   all pictures of DIR on one sheet
#include <cstdio>
#include <string>

#include "tools/forge/forge.h"

namespace {

int usage(std::FILE* to, int code) {
  std::fputs("usage: forge mesh OUT.cpp\n"
             "       forge mesh-preview DIR\n"
             "       forge data DIR\n"
             "       forge --contact-sheet FILE.png [DIR]\n", to);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(stderr, 2);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") return usage(stdout, 0);
  if (command == "mesh" && argc == 3) return forge::make_mesh_source(argv[2]);
  if (command == "mesh-preview" && argc == 3) return forge::make_mesh_preview(argv[2]);
  if (command == "data" && argc == 3) {
    const int pictures = forge::make_pictures(argv[2]);
    return pictures != 0 ? pictures : forge::make_modules(argv[2]);
  }
  if (command == "--contact-sheet" && (argc == 3 || argc == 4))
    return forge::make_contact_sheet(argc == 4 ? argv[3] : ".", argv[2]);
  std::fprintf(stderr, "forge: unknown command '%s'\n", command.c_str());
  return usage(stderr, 2);
}
