// Objects 3 and 4, the two solids of the trio scene.
//
// Spiked ball (object 3): 284 points spread evenly over a sphere (a golden-angle spiral from
// pole to pole along y) and the two poles, joined as their convex hull, then pushed outward
// near the twelve corners of an icosahedron into twelve spikes.
// Texture layout: u = the longitude round the y axis, 0 at +x, growing toward +z, once round
// (0..511, faces across the seam at +x carry values near 0 and near 512); v = 256 * (1 + y / r):
// 0 at the top pole (-y, up on screen), 512 at the bottom; the poles hold u = 256.
//
// Twisted spindle (object 4): eighteen rings of sixteen between poles on the z axis, each
// ring an eight-pointed star (alternate vertices on the outer and inner radius), each ring
// turned a little further than the one before, so the points run round as spiral ridges.
// Texture layout: u = 32 * (vertex of the ring), once round the z axis (0..480); v = 512 * k / 19
// for ring k (1..18), the poles v = 0 (+z) and 512 (-z), u = 256.
#include <algorithm>
#include <vector>

#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/hull.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/rings.h"

namespace forge::mesh {
namespace {

constexpr std::int64_t kHullRadius = std::int64_t{1} << 17;  // keeps the hull's determinants exact
constexpr int kSpiralPoints = 284;
constexpr std::int64_t kGoldenAngle = 1640531527;  // (3 - sqrt 5) / 2 of a turn

// Unit directions (2.30) of the icosahedron's corners, two of them at the poles (y axis).
std::vector<Vec3> icosahedron() {
  std::vector<Vec3> corners{{0, kOne, 0}, {0, -kOne, 0}};
  const std::int64_t height = 480191942;  // 1 / sqrt 5
  const std::int64_t ring = 960383883;    // 2 / sqrt 5
  for (int k = 0; k < 5; ++k) {
    const SinCos upper = sin_cos(turns(k, 5));
    const SinCos lower = sin_cos(turns(2 * k + 1, 10));
    corners.push_back({mul_one(ring, upper.cos), -height, mul_one(ring, upper.sin)});
    corners.push_back({mul_one(ring, lower.cos), height, mul_one(ring, lower.sin)});
  }
  return corners;
}

TexCoord longitude_latitude(Vec3 p, std::int64_t radius) {
  if (p.x == 0 && p.z == 0) return {256, p.y < 0 ? 0 : 512};
  std::int64_t longitude = atan2_turn(p.z, p.x);
  if (longitude < 0) longitude += kTurn;
  const std::int32_t u = static_cast<std::int32_t>(longitude * 512 / kTurn);
  const std::int32_t v = static_cast<std::int32_t>(div_round(256 * (radius + p.y), radius));
  return {u, v};
}

}  // namespace

Shape make_spiked_ball() {
  Shape ball;
  ball.add_vertex({0, -kHullRadius, 0});
  for (int i = 0; i < kSpiralPoints; ++i) {
    const std::int64_t height = div_round((kSpiralPoints + 1 - 2 * (i + 1)) * kOne, kSpiralPoints + 1);
    const std::int64_t rho = static_cast<std::int64_t>(isqrt(static_cast<std::uint64_t>(kOne * kOne - height * height)));
    const SinCos l = sin_cos(static_cast<std::int64_t>(i) * kGoldenAngle);
    ball.add_vertex({mul_one(mul_one(kHullRadius, rho), l.cos), mul_one(kHullRadius, height),
                     mul_one(mul_one(kHullRadius, rho), l.sin)});
  }
  ball.add_vertex({0, kHullRadius, 0});
  ball.faces = convex_hull(ball.positions);
  for (std::size_t i = 0; i < ball.positions.size(); ++i) ball.tex[i] = longitude_latitude(ball.positions[i], kHullRadius);

  // Push out every point near a corner of the icosahedron, most at the corner itself.
  const std::vector<Vec3> corners = icosahedron();
  for (Vec3& p : ball.positions) {
    std::int64_t nearest = 0;
    for (const Vec3& c : corners) nearest = std::max(nearest, dot(p, c) / kHullRadius);
    const std::int64_t start = kOne * 84 / 100;  // about 33 degrees from a corner
    const std::int64_t g = nearest > start ? (nearest - start) * kOne / (kOne - start) : 0;
    const std::int64_t push = kOne + mul_one(kOne * 12 / 10, mul_one(mul_one(g, g), g));
    p = {mul_one(p.x * 64, push), mul_one(p.y * 64, push), mul_one(p.z * 64, push)};
  }
  fit_extents(ball, {16350, 16350, 16350});
  return ball;
}

Shape make_twisted_spindle() {
  constexpr int kRings = 18, kSegments = 16;
  constexpr std::int64_t kRadius = std::int64_t{1} << 20;
  Shape spindle;
  const int front = spindle.add_vertex({0, 0, kRadius}, {256, 0});
  for (int k = 1; k <= kRings; ++k) {
    const SinCos along = sin_cos(turns(k, 2 * (kRings + 1)));
    const std::int64_t twist = turns(k, 4 * kRings);  // a quarter turn from end to end
    for (int j = 0; j < kSegments; ++j) {
      const std::int64_t star = j % 2 == 0 ? kOne : kOne * 58 / 100;
      const std::int64_t rho = mul_one(mul_one(kRadius, along.sin), star);
      const SinCos round = sin_cos(turns(j, kSegments) + twist);
      spindle.add_vertex({mul_one(rho, round.cos), mul_one(rho, round.sin), mul_one(kRadius, along.cos)},
                         {32 * j, static_cast<std::int32_t>(512 * k / (kRings + 1))});
    }
  }
  const int back = spindle.add_vertex({0, 0, -kRadius}, {256, 512});
  fan_before(spindle, front, 1, kSegments);
  for (int k = 0; k + 1 < kRings; ++k)
    stitch_rings(spindle, 1 + k * kSegments, kSegments, 1 + (k + 1) * kSegments, kSegments);
  fan_after(spindle, 1 + (kRings - 1) * kSegments, kSegments, back);
  fit_extents(spindle, {15960, 15557, 16350});
  if (signed_volume6(spindle) < 0) flip_faces(spindle);
  return spindle;
}

}  // namespace forge::mesh
