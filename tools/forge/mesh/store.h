// The mesh store: the seventeen objects one after another, in the stored layout.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/forge/mesh/shape.h"

namespace forge::mesh {

constexpr int kObjectCount = 17;

// Every object in stored coordinates, in object order.
std::vector<Shape> make_objects();
// The store's bytes: vertex ranges, face ranges, positions, faces (style 1), texture
// coordinates, normals, little-endian.
std::vector<std::uint8_t> make_store();

}  // namespace forge::mesh
