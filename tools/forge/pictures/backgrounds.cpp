// fond1.scf and fond2.scf: the backgrounds the 3D scenes stretch over the whole screen. Both
// are broad and soft, without fine detail, so they survive being stretched to any resolution.
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

namespace {

constexpr int size = 512;

// Height of the stone wall, Q16: 0 in the joints, rising over about a tenth of a stone.
std::int32_t stone_height(int x, int y) {
  const CellDistances d = cell_distances(x * 460, y * 460, 3);
  return smoothstep(0, 16000, d.second - d.nearest);
}

}  // namespace

// Deep red stone behind the skull: large worn blocks lit from the upper left, with dark joints.
Picture make_stone_background() {
  const Ramp stone{rgb8(14, 2, 2), rgb8(50, 8, 6), rgb8(96, 22, 14), rgb8(150, 52, 30), rgb8(190, 90, 56)};
  Canvas canvas(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Cells of about 140 pixels; each stone is a low dome rising from its joints, so the
      // difference of its height to the upper left is the light on it.
      const std::int32_t height = stone_height(x, y);
      const std::int32_t facing = height - stone_height(x - 3, y - 3);
      std::int32_t t = 28000 + (fbm(x * 200, y * 200, 4, 5) - one / 2) * 2 / 3;
      t += facing * 2;
      t = mul_q16(t, smoothstep(0, 20000, height) * 2 / 5 + one * 3 / 5);
      t = mul_q16(t, one - mul_q16(linearstep(200, 380, length(x - 256, y - 256)), 30000));
      canvas.at(x, y) = stone.at(clamp_unit(t));
    }
  Picture picture = quantize("fond1.scf", canvas, 16, 0, 32000);
  // The skull scene puts these colours in entries 240 to 255. The eyes' pupil (colour 8 of the
  // scene's textures) lands on entry 248 in one of its light bands (eye_map.cpp), so the darkest
  // stone goes to entry 8.
  swap_entries(picture, 0, 8);
  return picture;
}

// A blue cloudscape behind the trio: a deep sky with banks of cloud lit from above.
Picture make_cloud_background() {
  const Ramp sky{rgb8(8, 16, 50), rgb8(20, 44, 96), rgb8(44, 86, 140)};
  Canvas canvas(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgb c = sky.at(y * one / size);
      // Banks of cloud thicken towards the bottom; the light from above falls on the parts whose
      // density grows downwards, the tops of the banks.
      const std::int32_t sink = (y - size / 2) * 24;
      const std::int32_t cloud = warped_fbm(x * 200, y * 380, 4, 40000, 8) + sink;
      const std::int32_t above = warped_fbm(x * 200, (y - 18) * 380, 4, 40000, 8) + sink - 18 * 24;
      const std::int32_t body = smoothstep(26000, 44000, cloud);
      const std::int32_t light = clamp_unit(one / 2 + (cloud - above) * 4);
      const Rgb cloud_colour = mix(rgb8(40, 60, 110), rgb8(170, 200, 235), light);
      c = mix(c, cloud_colour, mul_q16(body, 56000));
      canvas.at(x, y) = c;
    }
  return quantize("fond2.scf", canvas, 16, 0, one);
}

}  // namespace forge::pictures
