// Meshes made in code for tests and benchmarks, while the store made at build time may be absent:
// UV spheres of radius 16350 with outward normals of length 32700 and texture coordinates that wrap
// once around (0..512), wound clockwise on screen seen from outside.
#pragma once

#include "engine/math_tables.h"
#include "engine/mesh.h"

namespace engine {

// Objects 0..count-1 are spheres of `rings` rings of `segments` vertices between two poles
// (rings * segments + 2 vertices, 2 * rings * segments faces each); the other objects are empty.
Mesh synthetic_spheres(const CosTable& table, int count, int rings, int segments);

}  // namespace engine
