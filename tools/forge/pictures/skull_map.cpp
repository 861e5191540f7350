// skullmap.scf: bone for a skull, in eight colours from the black of the sockets to ivory.
// Layout (the texture wraps once around the head): u runs once around horizontally with the
// middle of the face at u = 256 and the back of the head at the seam u = 0 / 511; v runs from
// the crown (v = 0) down to under the jaw (v = 511). Eye sockets centre on (256 ± 60, 214), the
// nose opening on (256, 284), the upper teeth span v = 330..366 and the lower v = 369..402 over
// u = 256 ± 88.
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

// Shade 0..1 (Q16) from the sockets and the nose: 0 is a hole, 1 untouched bone.
std::int32_t cavities(int x, int y) {
  std::int32_t shade = one;
  for (int side = -1; side <= 1; side += 2) {
    // Sockets fade into the dark over their rim, deepest towards the bottom.
    const std::int32_t e = ellipse(x, y, face + side * 60, 214, 46, 40);
    shade = std::min(shade, smoothstep(140 + (y - 214), 280, e));
  }
  // The nose opening: a pear narrowing upwards, split by a thin ridge of bone.
  const int ny = y - 284;
  if (ny > -36 && ny < 28) {
    const int half_width = 5 + (ny + 36) * 16 / 64;
    const int dx = x > face ? x - face : face - x;
    const std::int32_t hole = std::max(smoothstep(-3, 5, dx - half_width), smoothstep(20, 28, ny));
    const std::int32_t septum = ny > -10 ? one - smoothstep(0, 3, dx) : 0;
    shade = std::min(shade, std::max(hole, mul_q16(septum, 30000)));
  }
  return shade;
}

// Two rows of teeth along a slight smile: rounded enamel, dark gaps, a shadowed gum line.
std::int32_t teeth(int x, int y, std::int32_t bone) {
  const int dx = x > face ? x - face : face - x;
  if (dx > 88) return bone;
  const int curve = dx * dx / 260;  // the rows rise towards the back of the jaw
  for (int row = 0; row < 2; ++row) {
    const int top = (row == 0 ? 330 : 369) - curve, bottom = (row == 0 ? 366 : 402) - curve;
    if (y < top - 5 || y > bottom + 5) continue;
    if (y < top || y > bottom) return row == 0 ? (y < top ? mul_q16(bone, 36000) : 5000) : (y > bottom ? mul_q16(bone, 36000) : 5000);
    const int tooth_width = dx < 34 ? 17 : 14;
    const int tx = (x - face + 17 * 30) % tooth_width;
    if (tx < 2) return 7000;  // the gap between two teeth
    // Across the tooth the enamel rounds away at both sides; its biting end is rounded too.
    const int centre_offset = (2 * tx - tooth_width - 1) * 256 / (tooth_width - 2);
    const std::int32_t across = mul_q16(centre_offset * centre_offset, 60) ;
    const int from_edge = row == 0 ? bottom - y : y - top;
    const std::int32_t tip = from_edge < 4 ? (4 - from_edge) * 5000 * std::abs(centre_offset) / 256 : 0;
    const std::int32_t wear = static_cast<std::int32_t>(hash3((x - face + 17 * 30) / tooth_width, row, 7) >> 20) * 2;
    return clamp_unit(58000 - across - tip - wear - (dx > 64 ? 12000 : 0));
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
  // Kept below full brightness: the scene lightens the brightest band of these by a further 44.
  const Ramp bone{rgb8(16, 9, 5), rgb8(62, 40, 22), rgb8(116, 88, 54), rgb8(170, 150, 108), rgb8(204, 192, 156)};
  std::vector<std::int32_t> tone(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Weathered bone: faint broad stains and a fine grain, both wrapping around the head.
      const std::int32_t stain = periodic_fbm(x * 1024, y * 1024, 8, 4, 3);
      const std::int32_t grain = periodic_fbm(x * 8192, y * 8192, 64, 2, 4);
      std::int32_t t = 50000 + (stain - one / 2) / 7 + (grain - one / 2) / 8;
      // Shape: the back of the head and under the jaw lie in shadow, temples and cheeks are
      // hollow, brows and cheekbones catch the light.
      const int around = x > face ? x - face : face - x;  // 0 at the face, 256 at the back
      t -= linearstep(140, 256, around) / 5;
      t -= mul_q16(linearstep(420, 511, y), 24000);
      for (int side = -1; side <= 1; side += 2) {
        t -= (one - smoothstep(120, 256, ellipse(x, y, face + side * 128, 240, 30, 70))) / 5;
        t -= (one - smoothstep(100, 256, ellipse(x, y, face + side * 104, 356, 34, 52))) / 4;
        t += (one - smoothstep(140, 256, ellipse(x, y, face + side * 58, 176, 56, 18))) / 7;
        t += (one - smoothstep(100, 256, ellipse(x, y, face + side * 96, 272, 36, 20))) / 8;
        // A dark ring just outside each socket gives it depth.
        const std::int32_t e = ellipse(x, y, face + side * 60, 214, 46, 40);
        t -= mul_q16(smoothstep(250, 270, e), one - smoothstep(270, 330, e)) / 6;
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
  return with_palette("skullmap.scf", canvas, sample_ramp(bone, 8), 60000);
}

}  // namespace forge::pictures
