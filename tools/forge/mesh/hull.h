// The convex hull of points in space, by adding one point at a time; the orientation test is
// an exact integer determinant (coordinates must stay below 2^18 in size).
#pragma once

#include <vector>

#include "tools/forge/mesh/shape.h"

namespace forge::mesh {

// Faces of the hull, wound outward, over the given points (indices into points). Every point
// must be a corner of the hull; forge stops with a message otherwise.
std::vector<Face> convex_hull(const std::vector<Vec3>& points);

}  // namespace forge::mesh
