// Surfaces made of rings of vertices (spheres, lathes, shells): the triangles between two
// rings and between a pole and a ring. Every ring runs the same way round, and the faces are
// wound consistently with it; the caller flips the whole shape if it faces inward.
#pragma once

#include <functional>

#include "tools/forge/mesh/shape.h"

namespace forge::mesh {

// Triangles between ring a (count_a vertices from first_a) and the ring b that follows it.
// Rings of different counts are joined by walking both round by their fraction of a turn.
// For rings of equal count, skip_cell(i) leaves out the two triangles of the quad from
// vertex i to i + 1 (a hole in the surface).
void stitch_rings(Shape& shape, int first_a, int count_a, int first_b, int count_b,
                  const std::function<bool(int)>& skip_cell = {});
// Triangles from a pole before the ring, or after it.
void fan_before(Shape& shape, int pole, int first, int count);
void fan_after(Shape& shape, int first, int count, int pole);
// Drops the vertices no face uses and renumbers the faces.
void drop_unused_vertices(Shape& shape);

}  // namespace forge::mesh
