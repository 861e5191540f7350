#include "tools/forge/pictures/water.h"

#include "tools/forge/pictures/noise.h"

namespace forge::pictures {

void reflect_into_water(Canvas& canvas, int horizon, Rgb tint, std::int32_t clarity, std::uint32_t seed) {
  const int depth = canvas.height - horizon;
  for (int y = horizon; y < canvas.height; ++y) {
    const int below = y - horizon;  // 0 at the horizon
    // Nearer water (further down) has taller, wider waves.
    const std::int32_t nearness = (below + 4) * one / (depth + 4);
    for (int x = 0; x < canvas.width; ++x) {
      // Seen in perspective, the waves crowd together towards the horizon.
      const std::int32_t wave_x = x * (2600 * 20 / (below + 20));
      const std::int32_t wave_y = 400000 * 40 / (below + 40) * 8;
      const std::int32_t ripple = fbm(wave_x, wave_y, 3, seed) - one / 2;
      const int dx = mul_q16(ripple * 28, nearness) >> 16;
      const int dy = mul_q16(ripple * 8, nearness) >> 16;
      const int sx = clamp(x + dx, 0, canvas.width - 1);
      const int sy = clamp(horizon - 1 - below + dy, 0, horizon - 1);
      const Rgb mirrored = canvas.at(sx, sy);
      // The crests catch a little more light than the troughs.
      const std::int32_t crest = one - 8000 + mul_q16(ripple, 30000);
      canvas.at(x, y) = scale(mix(tint, mirrored, clarity), crest);
    }
  }
}

}  // namespace forge::pictures
