// forge makes every data file of the demo and its mesh data, deterministically: integer arithmetic
// and our own functions only, so the bytes are the same with every compiler and machine.
#pragma once

#include <string>

namespace forge {

// Writes the mesh store, in its stored layout, as a C++ source defining engine::stored_mesh.
int make_mesh_source(const std::string& out_cpp);
// Draws every object of the mesh store into DIR/object_NN.png, for looking at the shapes.
int make_mesh_preview(const std::string& out_dir);
// Writes the fifteen pictures into the folder.
int make_pictures(const std::string& out_dir);
// Writes the three music modules into the folder.
int make_modules(const std::string& out_dir);
// Draws every picture of the folder on one PNG sheet.
int make_contact_sheet(const std::string& data_dir, const std::string& out_png);

}  // namespace forge
