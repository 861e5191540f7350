// Objects 11 and 12, the machine parts of the surface scene, drawn at environment coordinates
// only: their texture coordinates are unused and hold a fixed spread of 16-bit values.
// Cog (object 11): a thick wheel of sixteen trapezoid teeth, one tooth gap marked by a small
// notch (67 outline points), extruded along y.
// Girder (object 12): a rail profile of 14 points (foot, web, head) extruded along x.
#include <vector>

#include "tools/forge/mesh/extruded_pieces.h"
#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"

namespace forge::mesh {
namespace {

Point2 polar(std::int64_t radius, std::int64_t angle) {
  const SinCos sc = sin_cos(angle);
  return {mul_one(radius, sc.cos), mul_one(radius, sc.sin)};
}

}  // namespace

Shape make_cog() {
  constexpr int kTeeth = 16;
  constexpr std::int64_t kTip = std::int64_t{1} << 20, kRoot = kTip * 78 / 100;
  Outline outline;
  // Fractions of a tooth's pitch (in 1/100) where its outline turns: root, tip, tip, root.
  const std::int64_t at[4] = {0, 18, 50, 68};
  const std::int64_t depth[4] = {kRoot, kTip, kTip, kRoot};
  for (int i = 0; i < kTeeth; ++i) {
    for (int k = 0; k < 4; ++k) outline.push_back(polar(depth[k], turns(100 * i + at[k], 100 * kTeeth)));
    if (i == 0) {  // the notch in the first gap
      outline.push_back(polar(kRoot, turns(76, 100 * kTeeth)));
      outline.push_back(polar(kRoot * 86 / 100, turns(84, 100 * kTeeth)));
      outline.push_back(polar(kRoot, turns(92, 100 * kTeeth)));
    }
  }
  Shape cog = extrude_pieces({outline}, {14224, 9446, 16350}, 4);
  spread_unused_texture(cog, 0xC06);
  return cog;
}

Shape make_girder() {
  const Outline profile{{-50, -37}, {50, -37}, {50, -27}, {14, -19}, {10, 11},  {28, 17},  {30, 31},
                        {24, 37},   {-24, 37}, {-30, 31}, {-28, 17}, {-10, 11}, {-14, -19}, {-50, -27}};
  // Extruded along y with the profile in x and z, then turned so that it runs along x.
  Shape girder = rotate_axes(extrude_pieces({profile}, {5904, 16350, 4328}, 1));
  spread_unused_texture(girder, 0x61D);
  return girder;
}

}  // namespace forge::mesh
