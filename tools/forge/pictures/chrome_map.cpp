// surfmap.scf: what a chrome surface reflects. A bright sky over a dark ground, split by a sharp
// horizon a little below the middle, with a low sun on the upper left. The map is read through
// the surface's normals, so the centre is what faces the viewer.
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

Picture make_chrome_map() {
  constexpr int size = 512, horizon = 290;
  const Ramp sky{rgb8(24, 48, 120), rgb8(70, 120, 190), rgb8(160, 205, 240), rgb8(240, 250, 255)};
  const Ramp ground{rgb8(70, 60, 56), rgb8(34, 28, 28), rgb8(14, 12, 14)};
  Canvas canvas(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgb c;
      if (y < horizon) {
        c = sky.at(smooth_q16(y * one / horizon));
        const std::int32_t cloud = fbm(x * 400, y * 1200, 4, 41);
        c = mix(c, rgb8(230, 240, 250), mul_q16(smoothstep(36000, 52000, cloud), 24000));
        const std::int32_t sun = length((x - 150) * 256, (y - 120) * 256) / 256;
        c = mix(c, rgb8(255, 255, 255), clamp_unit(one - smoothstep(18, 22, sun) + mul_q16(one - linearstep(0, 110, sun), 22000)));
        // Far mountains, bluish with distance, standing on the horizon.
        const std::int32_t ridge = horizon - 4 - (clamp(fbm(x * 420, 0, 4, 43) - 18000, 0, one) * 90 >> 16);
        if (y > ridge) c = mix(rgb8(60, 80, 110), rgb8(36, 44, 60), linearstep(ridge, horizon, y));
      } else {
        c = ground.at(linearstep(horizon, size, y));
        const std::int32_t ridges = fbm(x * 300, (y - horizon) * 2000, 3, 42);
        c = scale(c, 52000 + ridges / 4);
      }
      canvas.at(x, y) = c;
    }
  // Sixteen colours leave wide steps in the sky: a dither several levels wide bridges them.
  return quantize("surfmap.scf", canvas, 16, 0, 5 * one);
}

}  // namespace forge::pictures
