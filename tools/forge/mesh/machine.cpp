// Objects 11 and 12, the machine parts of the surface scene, drawn at environment coordinates
// only: their texture coordinates are unused and hold a fixed spread of 16-bit values.
// Cog (object 11): a thick wheel of ten broad teeth (40 outline points) extruded along y. Each
// cap has 27 points of its own inside the teeth, a ring of 20 under the tooth roots and a ring of
// 7 round the middle, so that the cap's normals are the cap's own everywhere but along the
// teeth: the cap shades flat, with a bevelled band where it meets the rim.
// Girder (object 12): an I-beam, two broad flanges on a thin web (12 outline points, and a point
// of its own in the middle of each flange's end), extruded along x.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/forge/mesh/extrude.h"
#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"

namespace forge::mesh {
namespace {

Point2 polar(std::int64_t radius, std::int64_t angle) {
  const SinCos sc = sin_cos(angle);
  return {mul_one(radius, sc.cos), mul_one(radius, sc.sin)};
}

// Scales the cap's points so that the outline's largest |x| and |z| become the wanted extents.
void fit_cap(Cap& cap, std::int64_t extent_x, std::int64_t extent_z) {
  std::int64_t max_x = 0, max_z = 0;
  for (int i = 0; i < cap.outline_points; ++i) {
    max_x = std::max(max_x, std::abs(cap.points[i].x));
    max_z = std::max(max_z, std::abs(cap.points[i].z));
  }
  for (Point2& p : cap.points) p = {scale_coordinate(p.x, max_x, extent_x), scale_coordinate(p.z, max_z, extent_z)};
}

// Splits the cap's triangle that holds p (strictly inside) into three round it.
void insert_point(Cap& cap, Point2 p) {
  const int index = static_cast<int>(cap.points.size());
  cap.points.push_back(p);
  for (std::size_t t = 0; t < cap.triangles.size(); ++t) {
    const auto [a, b, c] = cap.triangles[t];
    auto left_of = [&](int from, int to) {
      const Point2 f = cap.points[from], g = cap.points[to];
      return (g.x - f.x) * (p.z - f.z) - (g.z - f.z) * (p.x - f.x) > 0;
    };
    if (!left_of(a, b) || !left_of(b, c) || !left_of(c, a)) continue;
    cap.triangles[t] = {a, b, index};
    cap.triangles.push_back({b, c, index});
    cap.triangles.push_back({c, a, index});
    return;
  }
  std::fprintf(stderr, "forge: a cap point lies on no triangle's inside\n");
  std::exit(1);
}

}  // namespace

Shape make_cog() {
  constexpr int kTeeth = 10;
  constexpr std::int64_t kTip = std::int64_t{1} << 20, kRoot = kTip * 80 / 100;
  Cap cap;
  // Fractions of a tooth's pitch (in 1/100) where its outline turns: root, tip, tip, root.
  const std::int64_t at[4] = {0, 12, 40, 52};
  const std::int64_t depth[4] = {kRoot, kTip, kTip, kRoot};
  for (int i = 0; i < kTeeth; ++i)
    for (int k = 0; k < 4; ++k) cap.points.push_back(polar(depth[k], turns(100 * i + at[k], 100 * kTeeth)));
  cap.outline_points = static_cast<int>(cap.points.size());
  // Under each tooth's two roots, then a ring round the middle.
  for (int i = 0; i < kTeeth; ++i)
    for (int k : {0, 3}) cap.points.push_back(polar(kTip * 66 / 100, turns(100 * i + at[k], 100 * kTeeth)));
  constexpr int kMiddle = 7;
  for (int i = 0; i < kMiddle; ++i) cap.points.push_back(polar(kTip * 34 / 100, turns(2 * i + 1, 2 * kMiddle)));
  const int ring = cap.outline_points, middle = ring + 2 * kTeeth;
  join_rings(cap, 0, cap.outline_points, ring, 2 * kTeeth);
  join_rings(cap, ring, 2 * kTeeth, middle, kMiddle);
  for (int i = 1; i + 1 < kMiddle; ++i) cap.triangles.push_back({middle, middle + i, middle + i + 1});
  fit_cap(cap, 14224, 16350);
  Shape cog = extrude_cap(cap, 9446, 4);
  spread_unused_texture(cog, 0xC06);
  return cog;
}

Shape make_girder() {
  Cap cap;
  cap.points = {{-50, -37}, {50, -37}, {50, -23}, {8, -23},  {8, 23},   {50, 23},
                {50, 37},   {-50, 37}, {-50, 23}, {-8, 23},  {-8, -23}, {-50, -23}};
  cap.outline_points = static_cast<int>(cap.points.size());
  cap.triangles = triangulate(cap.points);
  // Off the middle line, where diagonals of the flanges' triangles may run.
  insert_point(cap, {3, -31});
  insert_point(cap, {-3, 31});
  // Extruded along y with the profile in x and z, then turned so that it runs along x.
  fit_cap(cap, 5904, 4328);
  Shape girder = rotate_axes(extrude_cap(cap, 16350, 1));
  spread_unused_texture(girder, 0x61D);
  return girder;
}

}  // namespace forge::mesh
