// Object 13 (and its copies 14, 15, 16): a rounded five-pointed star, one point up (+z), its
// outline 204 points at equal angles round the middle, extruded thin in y. The outline is a
// sharp star (valleys at 0.45 of the tips) whose radius is averaged over 14 degrees, which
// rounds the points and the valleys alike.
// Texture layout: a flat decal seen from the front, the same on both faces: u = 256 + 256 * x
// / 16350 (34..478), v = 256 - 256 * z / 16350 (0..512, the top point at v = 0); the middle
// of the star is at (256, 256). The rim takes the texels under its outline.
#include "tools/forge/mesh/extruded_pieces.h"
#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"

namespace forge::mesh {

namespace {

constexpr int kPoints = 204;
constexpr int kFine = 8;     // samples of the sharp star between two outline points
constexpr int kAverage = 4;  // outline steps each side averaged (7 degrees)

// The sharp star's radius (2.30) at an angle from a point: a straight edge from the point
// (radius 1, angle 0) to the valley (radius 0.45, angle 36 degrees), mirrored and repeated.
std::int64_t sharp_radius(std::int64_t angle) {
  std::int64_t a = angle % (kTurn / 5);
  if (a < 0) a += kTurn / 5;
  if (a > kTurn / 10) a = kTurn / 5 - a;
  const SinCos valley = sin_cos(kTurn / 10), ray = sin_cos(a);
  const std::int64_t bx = mul_one(kOne * 45 / 100, valley.cos), by = mul_one(kOne * 45 / 100, valley.sin);
  // The ray meets the edge from (1, 0) to (bx, by) at radius by / (ray x (b - tip)).
  const std::int64_t across = mul_one(ray.cos, by) - mul_one(ray.sin, bx - kOne);
  return by * kOne / across;
}

}  // namespace

Shape make_star() {
  constexpr std::int64_t kRadius = std::int64_t{1} << 20;
  Outline outline;
  for (int i = 0; i < kPoints; ++i) {
    std::int64_t sum = 0;
    int samples = 0;
    for (int k = -kAverage * kFine; k <= kAverage * kFine; ++k, ++samples)
      sum += sharp_radius(turns(i * kFine + k, kPoints * kFine));
    const std::int64_t r = mul_one(kRadius, sum / samples);
    const SinCos sc = sin_cos(turns(i, kPoints) + kTurn / 4);  // the first point straight up
    outline.push_back({mul_one(r, sc.cos), mul_one(r, sc.sin)});
  }
  Shape star = extrude_pieces({outline}, {14161, 3363, 16350}, 2);
  for (std::size_t i = 0; i < star.positions.size(); ++i) {
    const Vec3& p = star.positions[i];
    star.tex[i] = {static_cast<std::int32_t>(256 + div_round(256 * p.x, 16350)),
                   static_cast<std::int32_t>(256 - div_round(256 * p.z, 16350))};
  }
  return star;
}

}  // namespace forge::mesh
