// Object 10, an open rippled dish (no scene draws it): a middle vertex and seven rings, the
// rings growing from 17 to 100 vertices outward, an ellipse in x and z curving up toward +y
// at its rim, with ripples running outward. Its front is the outside (convex) face.
// Texture layout: u = 512 * (vertex of the ring) / (ring's count), once round (0 at +x,
// growing toward +z); v = 512 * k / 7 for ring k, from the middle (0, where u = 256) to the
// rim (512).
#include <vector>

#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/rings.h"

namespace forge::mesh {

Shape make_ripple_dish() {
  constexpr std::int64_t kRadius = std::int64_t{1} << 20;
  const std::vector<int> rings{17, 33, 49, 65, 70, 75, 100};
  const int count = static_cast<int>(rings.size());
  Shape dish;
  dish.add_vertex({0, 0, 0}, {256, 0});
  std::vector<int> first;
  for (int k = 1; k <= count; ++k) {
    const std::int64_t t = kOne * k / count;  // 0..1 from the middle to the rim
    const std::int64_t ripple = mul_one(kOne / 7, sin_cos(turns(2 * k, count)).sin);  // two waves
    const std::int64_t height = mul_one(mul_one(t, t), kOne / 2) + mul_one(ripple, t);
    first.push_back(static_cast<int>(dish.positions.size()));
    const int n = rings[k - 1];
    for (int j = 0; j < n; ++j) {
      const SinCos round = sin_cos(turns(j, n));
      dish.add_vertex({mul_one(mul_one(kRadius, t), round.cos), mul_one(kRadius, height), mul_one(mul_one(kRadius, t), round.sin)},
                      {512 * j / n, 512 * k / count});
    }
  }
  fan_before(dish, 0, first[0], rings[0]);
  for (int k = 0; k + 1 < count; ++k) stitch_rings(dish, first[k], rings[k], first[k + 1], rings[k + 1]);
  fit_extents(dish, {10319, 6520, 16350});
  // The outside of the dish looks toward -y.
  std::int64_t toward_y = 0;
  for (const Face& f : dish.faces) {
    const Vec3 a = dish.positions[f.a];
    toward_y += cross(dish.positions[f.b] - a, dish.positions[f.c] - a).y;
  }
  if (toward_y > 0) flip_faces(dish);
  return dish;
}

}  // namespace forge::mesh
