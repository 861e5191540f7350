/*
 * Joins rings and poles already in a shape by adding faces only, with indices that wrap at each
 * ring's end. Neighbouring strips and fans run their shared ring edges in opposite directions, so
 * the winding agrees. Dropping unused vertices comes last, since it makes ring indices held by the
 * caller stale.
 */
#include "tools/forge/mesh/rings.h"

#include <vector>

namespace forge::mesh {

void stitch_rings(Shape& shape, int first_a, int count_a, int first_b, int count_b,
                  const std::function<bool(int)>& skip_cell) {
  auto a = [&](int i) { return first_a + i % count_a; };
  auto b = [&](int j) { return first_b + j % count_b; };
  if (count_a == count_b) {
    for (int i = 0; i < count_a; ++i) {
      if (skip_cell && skip_cell(i)) continue;
      shape.add_face(a(i), a(i + 1), b(i));
      shape.add_face(a(i + 1), b(i + 1), b(i));
    }
    return;
  }
  // Each step uses up one edge of either ring, giving count_a + count_b triangles; skip_cell is
  // not consulted here. Ties advance ring a: with counts 3 and 6, b steps first, then a.
  int i = 0, j = 0;
  while (i < count_a || j < count_b) {
    // Advance on ring a while its next vertex comes first round the turn.
    const bool advance_a = j == count_b || (i < count_a && std::int64_t{i + 1} * count_b <= std::int64_t{j + 1} * count_a);
    if (advance_a) {
      shape.add_face(a(i), a(i + 1), b(j));
      ++i;
    } else {
      shape.add_face(a(i), b(j + 1), b(j));
      ++j;
    }
  }
}

void fan_before(Shape& shape, int pole, int first, int count) {
  for (int i = 0; i < count; ++i) shape.add_face(pole, first + (i + 1) % count, first + i);
}

void fan_after(Shape& shape, int first, int count, int pole) {
  for (int i = 0; i < count; ++i) shape.add_face(first + i, first + (i + 1) % count, pole);
}

void drop_unused_vertices(Shape& shape) {
  std::vector<int> renumber(shape.positions.size(), -1);
  // 0 only marks a vertex as used; its new index replaces the mark below, in the old order.
  for (const Face& f : shape.faces) renumber[f.a] = renumber[f.b] = renumber[f.c] = 0;
  Shape kept;
  for (std::size_t i = 0; i < shape.positions.size(); ++i)
    if (renumber[i] == 0) renumber[i] = kept.add_vertex(shape.positions[i], shape.tex[i]);
  for (const Face& f : shape.faces) kept.add_face(renumber[f.a], renumber[f.b], renumber[f.c], f.weight);
  shape = kept;
}

}  // namespace forge::mesh
