// skullmap.scf: bone for a skull, in eight colours from the black of the sockets to ivory.
// Layout (the texture wraps once around the head): u runs once around horizontally with the
// middle of the face at u = 256 and the back of the head at the seam u = 0 / 511; v runs from
// the crown (v = 0) down to under the jaw (v = 511). Eye sockets centre on (256 ± 58, 212), the
// nose opening on (256, 282), the upper teeth span v = 330..366 and the lower v = 370..402 over
// u = 256 ± 80.
#include <algorithm>

#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"

namespace forge::pictures {

namespace {

constexpr int size = 512, face = 256;

// Distance (pixels, 1/256) of a point from an ellipse's centre, scaled so the rim is at 256.
std::int32_t ellipse(int x, int y, int cx, int cy, int rx, int ry) {
  return length(static_cast<std::int64_t>(x - cx) * 256 * 256 / rx, static_cast<std::int64_t>(y - cy) * 256 * 256 / ry) / 256;
}

// Shade 0..1 (Q16) from the sockets, nose and teeth: 0 is a hole, 1 untouched bone.
std::int32_t cavities(int x, int y) {
  std::int32_t shade = one;
  for (int side = -1; side <= 1; side += 2) {
    // Sockets fade into the dark over their rim, deepest towards the bottom.
    const std::int32_t e = ellipse(x, y, face + side * 58, 212, 40, 34);
    shade = std::min(shade, smoothstep(150 + (y - 212) / 2, 290, e));
  }
  // The nose opening: a pear narrowing upwards.
  const int ny = y - 282;
  if (ny > -34 && ny < 26) {
    const int half_width = 8 + (ny + 34) * 14 / 60;
    const int dx = x > face ? x - face : face - x;
    shade = std::min(shade, std::max(smoothstep(-3, 6, dx - half_width), smoothstep(18, 26, ny)));
  }
  return shade;
}

std::int32_t teeth(int x, int y, std::int32_t bone) {
  const int dx = x > face ? x - face : face - x;
  if (dx > 84) return bone;
  for (int row = 0; row < 2; ++row) {
    const int top = row == 0 ? 330 : 370, bottom = row == 0 ? 366 : 402;
    if (y < top - 4 || y > bottom + 4) continue;
    if (y < top || y > bottom) return 6000;  // the dark line where the rows meet the gums
    // Tooth widths shrink towards the back; gaps between them are dark.
    const int width = dx < 30 ? 15 : 13;
    const int in_tooth = ((x - face + 300) % width);
    const int gap = in_tooth < 2 ? 1 : 0;
    const int wear = row == 0 ? bottom - y : y - top;  // rounded tips at the biting edge
    const std::int32_t tip = wear < 5 && (in_tooth < 4 || in_tooth > width - 3) ? 20000 : 0;
    if (gap) return 9000;
    return clamp_unit(52000 + (static_cast<std::int32_t>(hash3(x / width, row, 7) >> 20) - 2048) * 3 - tip -
                      (dx > 70 ? 14000 : 0));
  }
  return bone;
}

// A crack: a jagged random walk from a start point, a few pixels wide.
void add_crack(std::vector<std::int32_t>& tone, int x, int y, int steps, std::uint32_t seed) {
  int dir_x = 1, dir_y = 2;
  for (int i = 0; i < steps; ++i) {
    const std::uint32_t h = hash3(i, 0, seed);
    dir_x = clamp(dir_x + static_cast<int>(h % 3) - 1, -2, 2);
    dir_y = clamp(dir_y + static_cast<int>((h >> 4) % 3) - 1, 1, 3);
    x = (x + dir_x + size) % size;
    y += dir_y;
    if (y < 0 || y >= size) return;
    tone[static_cast<std::size_t>(y) * size + x] = std::min(tone[static_cast<std::size_t>(y) * size + x], 4000);
    const int nx = (x + 1) % size;
    tone[static_cast<std::size_t>(y) * size + nx] = std::min(tone[static_cast<std::size_t>(y) * size + nx], 20000);
  }
}

}  // namespace

Picture make_skull_map() {
  const Ramp bone{rgb8(18, 10, 6), rgb8(70, 46, 26), rgb8(130, 100, 62), rgb8(190, 170, 124), rgb8(226, 214, 176)};
  std::vector<std::int32_t> tone(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Weathered bone: broad stains and a fine grain, both wrapping around the head.
      const std::int32_t stain = periodic_fbm(x * 1024, y * 1024, 8, 4, 3);
      const std::int32_t grain = periodic_fbm(x * 8192, y * 8192, 64, 2, 4);
      std::int32_t t = 40000 + (stain - one / 2) / 2 + (grain - one / 2) / 6;
      // The back of the head and under the jaw lie in shadow; temples are hollow.
      const int around = x > face ? x - face : face - x;  // 0 at the face, 256 at the back
      t -= linearstep(150, 256, around) / 5;
      t -= mul_q16(linearstep(400, 511, y), 26000);
      const int temple = around > 128 ? around - 128 : 128 - around;
      t -= mul_q16(one - linearstep(0, 40, temple), mul_q16(smoothstep(150, 200, y), one - smoothstep(250, 310, y))) / 6;
      // Brow ridges and cheekbones catch the light.
      for (int side = -1; side <= 1; side += 2) {
        const std::int32_t brow = ellipse(x, y, face + side * 58, 186, 54, 20);
        t += (one - smoothstep(160, 256, brow)) / 8;
        const std::int32_t cheek = ellipse(x, y, face + side * 92, 268, 36, 22);
        t += (one - smoothstep(100, 256, cheek)) / 9;
      }
      t = mul_q16(t, cavities(x, y));
      t = teeth(x, y, t);
      // The suture where the skull's plates meet: a wavy seam around the crown.
      const int seam_y = 84 + (sin_q16(static_cast<std::uint32_t>(x * 1536)) * 6 >> 16) +
                         (sin_q16(static_cast<std::uint32_t>(x * 5120)) * 3 >> 16);
      if (y == seam_y || y == seam_y + 1) t -= 16000;
      tone[static_cast<std::size_t>(y) * size + x] = clamp_unit(t);
    }
  add_crack(tone, 300, 96, 70, 11);
  add_crack(tone, 150, 40, 90, 12);
  add_crack(tone, 420, 120, 60, 13);

  Canvas canvas(size, size);
  for (std::size_t i = 0; i < tone.size(); ++i) canvas.pixels[i] = bone.at(tone[i]);
  return with_palette("skullmap.scf", canvas, sample_ramp(bone, 8), 50000);
}

}  // namespace forge::pictures
