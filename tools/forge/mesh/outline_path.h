// Outlines drawn as polygons whose right-angled corners may be rounded into quarter circles.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/forge/mesh/extrude.h"

namespace forge::mesh {

struct Corner {
  std::int64_t x = 0, z = 0;
  std::int64_t radius = 0;  // 0: a sharp corner
  int points = 1;           // points of the rounded corner, both tangent points included
};

// The outline through the corners in order. A rounded corner must join an axis-parallel
// edge to a perpendicular one, and its tangent points must lie within both edges.
Outline trace_corners(const std::vector<Corner>& corners);
// Every point multiplied by a whole factor and moved by (dx, dz).
Outline place(const Outline& outline, std::int64_t factor, std::int64_t dx, std::int64_t dz);
// The outline turned half a turn about (cx, cz) (a 6 from a 9).
Outline half_turn(const Outline& outline, std::int64_t cx, std::int64_t cz);
// The outline turned by an angle (kTurn units) about the origin.
Outline rotate(const Outline& outline, std::int64_t angle);

}  // namespace forge::mesh
