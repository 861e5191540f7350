// Vertex normals from the faces: the faces' unit normals averaged with the angle each face
// makes at the vertex as its weight, so that the result does not depend on how a surface
// happens to be cut into triangles.
#pragma once

#include <vector>

#include "tools/forge/mesh/shape.h"

namespace forge::mesh {

// The stored normals' length.
constexpr std::int64_t kNormalLength = 32700;

// One normal per vertex of length kNormalLength (within a unit), from positions in stored
// coordinates. forge stops with a message on a degenerate face or an unused vertex.
std::vector<Vec3> vertex_normals(const Shape& shape);

}  // namespace forge::mesh
