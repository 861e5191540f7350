/*
 * Paints each pixel from a vertical colour ramp, adds glowing filaments and a faint haze from
 * noise, then darkens it by its distance from the centre. Stars are scattered last, so the
 * darkening does not dim them.
 */
#include "tools/forge/pictures/page.h"

#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/shapes.h"

namespace forge::pictures {

void paint_page_backdrop(Canvas& canvas, std::uint32_t seed) {
  const Ramp night{rgb8(2, 3, 14), rgb8(6, 12, 38), rgb8(10, 22, 56), rgb8(4, 8, 28)};
  const int w = canvas.width, h = canvas.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c = night.at(y * one / h);
      const std::int32_t field = warped_fbm(x * 110, y * 480, 5, 150000, seed);
      // The field wraps five times, and a filament runs along each wrap: field 26214 gives band
      // 65534 and edge 2, almost full light.
      const std::int32_t band = (field * 5) & 0xFFFF;
      const std::int32_t edge = band < one / 2 ? band : one - band;
      const std::int32_t filament = one - smoothstep(0, 7000, edge);
      c = add(c, rgb8(40, 110, 170), mul_q16(filament, mul_q16(smoothstep(20000, 44000, field), 18000)));
      c = add(c, rgb8(30, 50, 110), mul_q16(fbm(x * 80, y * 160, 4, seed + 1), 12000));
      // Vignette: darker towards the corners.
      const std::int32_t off = length((x - w / 2) * 256 / (w / 2), (y - h / 2) * 256 / (h / 2));
      canvas.at(x, y) = scale(c, one - mul_q16(smoothstep(150, 380, off), 30000));
    }
  scatter_stars(canvas, 0, h, 14, seed + 2, 36000);
}

}  // namespace forge::pictures
