// Objects 2 and 5 (and the copies 6, 8, 9 of 5): spheres of eight rings of sixteen between two
// poles on the z axis, the first pole at +z.
//
// Texture layout (both): u = u_first + 32 * (vertex of the ring), u_first at +x and rising toward
// +y (clockwise on screen when the +z side faces the viewer), so u runs once round the z axis
// (the seam between the last and the first vertex is crossed by the faces of the last column);
// v grows with the angle
// from the +z pole, 0 at +z to 512 at -z; the poles hold u = 256.
// Eye (object 5, eyemap): the front is +z, and the map is the painted eye unrolled round its
// pupil: v is the distance from the middle of the pupil in the painted disc, u the angle round
// it. v 0..46 is the pupil (the front 12 degrees), 46..118 the iris (to 30 degrees), 118..512
// the white back to the far pole (v = 118 + 394 * (angle - 30) / 150). The rings crowd toward
// the front, so that the iris is drawn with small faces.
// Ball (object 2, map): rings evenly spaced, v = 512 * k / 9 for ring k.
#include <vector>

#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/rings.h"

namespace forge::mesh {
namespace {

constexpr int kSegments = 16;
constexpr std::int64_t kRadius = std::int64_t{1} << 20;  // design units

// A ring of the sphere: its angle from the +z pole and the v of its texture coordinates.
struct Ring {
  std::int64_t polar;
  std::int32_t v;
};

// radius(polar angle, longitude) is a factor in 2.30; the sphere is scaled to the extents.
template <typename Radius>
Shape uv_sphere(const std::vector<Ring>& rings, std::int32_t u_first, Radius radius, const Extents& extents) {
  Shape shape;
  auto point = [&](std::int64_t polar, std::int64_t longitude) {
    const SinCos p = sin_cos(polar), l = sin_cos(longitude);
    const std::int64_t r = mul_one(kRadius, radius(polar, longitude));
    const std::int64_t rho = mul_one(r, p.sin);
    return Vec3{mul_one(rho, l.cos), mul_one(rho, l.sin), mul_one(r, p.cos)};
  };
  const int front = shape.add_vertex(point(0, 0), {256, 0});
  for (const Ring& ring : rings) {
    for (int j = 0; j < kSegments; ++j) shape.add_vertex(point(ring.polar, turns(j, kSegments)), {u_first + 32 * j, ring.v});
  }
  const int back = shape.add_vertex(point(kTurn / 2, 0), {256, 512});
  const int count = static_cast<int>(rings.size());
  fan_before(shape, front, 1, kSegments);
  for (int k = 0; k + 1 < count; ++k)
    stitch_rings(shape, 1 + k * kSegments, kSegments, 1 + (k + 1) * kSegments, kSegments);
  fan_after(shape, 1 + (count - 1) * kSegments, kSegments, back);
  fit_extents(shape, extents);
  if (signed_volume6(shape) < 0) flip_faces(shape);
  return shape;
}

std::int64_t degrees(std::int64_t d) { return turns(d, 360); }

}  // namespace

Shape make_eyeball() {
  std::vector<Ring> rings;
  for (int angle : {8, 17, 28, 40, 60, 90, 120, 150}) {
    const int v = angle <= 30 ? angle * 118 / 30 : 118 + (angle - 30) * 394 / 150;
    rings.push_back({degrees(angle), v});
  }
  // The cornea bulges a little in front of the iris. The seam keeps 8 texels from the map's
  // edge: spans interpolated across it may round a texel beyond the first column, which the
  // fillers read 128 rows further on, and an edge of 0 dotted the iris with white there.
  Shape eye = uv_sphere(rings, 8, [](std::int64_t polar, std::int64_t) {
    const std::int64_t c = sin_cos(polar).cos;
    return kOne + (c > 0 ? mul_one(kOne / 55, mul_one(c, c)) : 0);
  }, {16291, 16204, 16350});
  return eye;
}

Shape make_plated_ball() {
  std::vector<Ring> rings;
  for (int k = 1; k <= 8; ++k) rings.push_back({turns(k, 18), static_cast<std::int32_t>(512 * k / 9)});
  // Shallow dents, so that the light moves over the plates as the ball turns.
  Shape ball = uv_sphere(rings, 0, [](std::int64_t polar, std::int64_t longitude) {
    return kOne + mul_one(kOne / 80, mul_one(sin_cos(3 * longitude).cos, sin_cos(2 * polar).sin));
  }, {16266, 16285, 16350});
  return ball;
}

}  // namespace forge::mesh
