// Model data to screen data, once per frame for the selected objects: load each vertex's model data
// into its slot, then rotate, offset, project and shade it in place.
#pragma once

#include <array>
#include <cstdint>

#include "engine/engine.h"

namespace engine {

// Rz * Ry * Rx of a pose, entries scaled like the cosine table (about 32263 for 1.0, with the
// table's gains: the matrix is neither exactly orthonormal nor uniform), plus each row's pair
// product m_r1 * m_r2 >> 15 for the paired row evaluation.
struct Rotation {
  std::array<std::array<std::int32_t, 3>, 3> m{};
  std::array<std::int32_t, 3> pair{};
};

Rotation build_rotation(const CosTable& table, const ObjectPose& pose);

// Row r (0..2) of the rotation applied to (a, b, c), in the paired form
// ((b + m1)(a + m2) >> 15) + (m3 c >> 15) - ((a b >> 15) + pair), all in wrapping 32-bit.
std::int32_t rotate_row(const Rotation& rotation, int r, std::int32_t a, std::int32_t b, std::int32_t c);

struct ScreenPoint {
  std::int16_t row, column;
};
// Perspective divide by (depth >> 1) + view_distance (skipped when that is 0: no near plane), the
// SVGA stretch, then the centre.
ScreenPoint project(const PublishedGeometry& geometry, std::int32_t view_distance, std::int32_t x, std::int32_t y,
                    std::int16_t depth);

// A normal turned by the rotation and brought to about +-250, with its length from the 16-bit root.
struct TurnedNormal {
  std::int16_t n1, n2, n3;
  std::int16_t length;
};
TurnedNormal turn_normal(const Rotation& rotation, const Vector3& normal);
// Light from (2, 2, -1), length taken as 3: 2..130, 66 side-on.
std::int16_t shade_of(const TurnedNormal& normal);
// Environment coordinates 0..512, 256 for a normal along the view axis.
std::int16_t environment_coordinate(std::int16_t n, std::int16_t length);

void load_vertices(Engine& engine);
void transform_vertices(Engine& engine);
// Whether the selection is exactly the selected objects' vertices in a render mode 1..5, so that
// load_and_transform_vertices can stand for load_vertices then transform_vertices.
bool loads_in_one_pass(const Engine& engine);
// load_vertices then transform_vertices for the selection's vertices first..last alone, in one
// pass; vertex ranges that do not overlap may run at the same time.
void load_and_transform_vertices(Engine& engine, int first, int last);

}  // namespace engine
