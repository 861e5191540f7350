/*
 * Computes one normal per vertex by summing the unit normals of the faces round it, each weighted
 * by the face's angle at that vertex and by Face::weight. Weighting by angle keeps the result from
 * depending on how a flat area is cut into triangles. Sums stay unscaled until the second loop, as
 * only their direction matters.
 */
#include "tools/forge/mesh/normals.h"

#include <cstdio>
#include <cstdlib>

#include "tools/forge/mesh/fixed_math.h"

namespace forge::mesh {
namespace {

std::int64_t length(Vec3 v) { return static_cast<std::int64_t>(isqrt(static_cast<std::uint64_t>(dot(v, v)))); }

[[noreturn]] void fail(const char* why, std::size_t index) {
  std::fprintf(stderr, "forge: normals: %s (%zu)\n", why, index);
  std::exit(1);
}

}  // namespace

std::vector<Vec3> vertex_normals(const Shape& shape) {
  std::vector<Vec3> sums(shape.positions.size());
  for (std::size_t i = 0; i < shape.faces.size(); ++i) {
    const Face& f = shape.faces[i];
    const int corners[3] = {f.a, f.b, f.c};
    const Vec3 n = cross(shape.positions[f.b] - shape.positions[f.a], shape.positions[f.c] - shape.positions[f.a]);
    const std::int64_t twice_area = length(n);
    if (twice_area == 0) fail("a face has no area", i);
    const Vec3 unit{(n.x << 20) / twice_area, (n.y << 20) / twice_area, (n.z << 20) / twice_area};  // 12.20
    for (int k = 0; k < 3; ++k) {
      // A right angle is 1 << 30 in kTurn units, so it weighs 1 << 18 after the shift, or 1 << 19
      // with a face weight of 2.
      const Vec3 corner = shape.positions[corners[k]];
      const Vec3 e1 = shape.positions[corners[(k + 1) % 3]] - corner;
      const Vec3 e2 = shape.positions[corners[(k + 2) % 3]] - corner;
      // The corner's angle from |e1 x e2| (twice the area, the same at every corner) and e1 . e2.
      const std::int64_t weight = (atan2_turn(twice_area, dot(e1, e2)) >> 12) * f.weight;  // 1 << 20 a turn
      Vec3& sum = sums[corners[k]];
      sum = sum + Vec3{unit.x * weight, unit.y * weight, unit.z * weight};
    }
  }
  std::vector<Vec3> normals;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    Vec3 v = sums[i];
    // Shift down into a range whose squares add up without overflow.
    while (std::abs(v.x) >= (std::int64_t{1} << 30) || std::abs(v.y) >= (std::int64_t{1} << 30) ||
           std::abs(v.z) >= (std::int64_t{1} << 30)) {
      v = {v.x / 2, v.y / 2, v.z / 2};
    }
    const std::int64_t len = length(v);
    // The sum is zero when no face uses the vertex or when its faces cancel out.
    if (len == 0) fail("a vertex has no normal", i);
    normals.push_back({div_round(v.x * kNormalLength, len), div_round(v.y * kNormalLength, len),
                       div_round(v.z * kNormalLength, len)});
  }
  return normals;
}

}  // namespace forge::mesh
