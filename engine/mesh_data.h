// The mesh store in its stored layout (little-endian: vertex ranges, face ranges, positions,
// faces, texture coordinates, normals), made by forge at build time and compiled in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

extern const std::uint8_t stored_mesh[];
extern const std::size_t stored_mesh_bytes;

}  // namespace engine
