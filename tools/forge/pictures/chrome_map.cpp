// surfmap.scf: what a chrome surface reflects. The map is read through the surface's normals, so
// its centre is what faces the viewer and its rim what a surface turned edge-on reflects. Chrome
// lives on contrast: a deep blue sky that pales to white just above the horizon, a dark band at
// the horizon a little below the middle, a ground of dull steel beneath it (dark, but never the
// black of the scene's ground, so that the teeth's flanks do not read as holes) and a few hard
// highlights: a sun, a second lamp and the bars of a window.
#include <algorithm>

#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

namespace {

constexpr int size = 512, horizon = 300, band = 14;

// A soft-edged bright rectangle, Q16 coverage.
std::int32_t bar(int x, int y, int left, int right, int top, int bottom) {
  return mul_q16(mul_q16(smoothstep(left - 3, left + 2, x), one - smoothstep(right - 2, right + 3, x)),
                 mul_q16(smoothstep(top - 3, top + 2, y), one - smoothstep(bottom - 2, bottom + 3, y)));
}

Rgb sky_at(int x, int y) {
  // Blue down to just above the horizon, where it pales fast to white: a surface facing the
  // viewer shows a clear blue, one tipped a little forward flashes white, then the dark band.
  const Ramp sky{rgb8(10, 22, 76), rgb8(24, 54, 140), rgb8(40, 90, 190), rgb8(70, 130, 215), rgb8(120, 175, 238),
                 rgb8(236, 246, 255)};
  const std::int32_t down = y * one / horizon;
  Rgb c = sky.at(mul_q16(down, down));
  const std::int32_t cloud = fbm(x * 400, y * 1400, 4, 41);
  c = mix(c, rgb8(200, 220, 245), mul_q16(smoothstep(38000, 54000, cloud), 20000));
  // The lights: a sun up on the left, a smaller lamp on the right, two window bars between.
  const std::int32_t sun = length((x - 150) * 256, (y - 118) * 256) / 256;
  c = mix(c, rgb8(255, 255, 255), clamp_unit(one - smoothstep(14, 19, sun) + mul_q16(one - linearstep(0, 80, sun), 26000)));
  const std::int32_t lamp = length((x - 382) * 256, (y - 80) * 256) / 256;
  c = mix(c, rgb8(255, 255, 250), one - smoothstep(7, 11, lamp));
  // The bars reach down to the horizon, across the middle row: a face turning about the
  // vertical sweeps its lookup along that row and flashes as it passes them.
  const std::int32_t window = std::max(bar(x, y, 300, 318, 30, horizon), bar(x, y, 330, 348, 30, horizon));
  return mix(c, rgb8(250, 252, 255), mul_q16(window, 60000));
}

Rgb ground_at(int x, int y) {
  const Ramp ground{rgb8(30, 32, 46), rgb8(64, 66, 84), rgb8(118, 116, 128)};
  Rgb c = ground.at(linearstep(horizon + band, size, y));
  // Long streaks of reflected ground, and a lit edge just under the horizon band.
  const std::int32_t streaks = fbm(x * 300, (y - horizon) * 2400, 3, 42);
  c = scale(c, 50000 + streaks / 3);
  return mix(c, rgb8(150, 160, 180), one - smoothstep(0, 6, y - horizon - band));
}

}  // namespace

Picture make_chrome_map() {
  Canvas canvas(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The horizon: far hills, black against the white sky, a band a few texels deep.
      const int ridge = horizon - 3 - (clamp(fbm(x * 420, 0, 4, 43) - 20000, 0, one) * 40 >> 16);
      Rgb c;
      if (y < ridge) {
        c = sky_at(x, y);
      } else if (y < horizon + band) {
        c = mix(rgb8(6, 8, 18), rgb8(20, 24, 40), linearstep(ridge, horizon + band, y));
      } else {
        c = ground_at(x, y);
      }
      canvas.at(x, y) = c;
    }
  // Sixteen colours leave wide steps in the sky: a dither several levels wide bridges them.
  return quantize("surfmap.scf", canvas, 16, 0, 4 * one);
}

}  // namespace forge::pictures
