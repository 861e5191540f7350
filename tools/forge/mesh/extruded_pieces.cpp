/*
 * Measures all the outlines together before scaling any of them, so the pieces keep their places
 * relative to each other, then gives each one's front and back copy to extrude and gathers the
 * solids in one Shape.
 */
#include "tools/forge/mesh/extruded_pieces.h"

#include <algorithm>
#include <cstdlib>

namespace forge::mesh {

Shape extrude_pieces(const std::vector<Outline>& outlines, const Extents& extents, int cap_weight,
                     int front_percent) {
  std::int64_t max_x = 0, max_z = 0;
  for (const Outline& outline : outlines) {
    for (const Point2& p : outline) {
      max_x = std::max(max_x, std::abs(p.x));
      max_z = std::max(max_z, std::abs(p.z));
    }
  }
  Shape shape;
  for (const Outline& outline : outlines) {
    Outline back, front;
    for (const Point2& p : outline) {
      back.push_back({scale_coordinate(p.x, max_x, extents[0]), scale_coordinate(p.z, max_z, extents[2])});
      // The percentage is carried as 100 times the divisor, not rounded separately: at 88, max_x
      // lands at 88% of extents[0].
      front.push_back({scale_coordinate(p.x, max_x * 100, extents[0] * front_percent),
                       scale_coordinate(p.z, max_z * 100, extents[2] * front_percent)});
    }
    shape.append(extrude(front, back, extents[1], cap_weight));
  }
  return shape;
}

}  // namespace forge::mesh
