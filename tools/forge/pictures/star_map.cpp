// star_map.scf: beaten gold for the stars, with streaks of light running out from the centre,
// as if the metal had been polished outwards. Sixteen colours of one gold ramp, kept in the
// middle of the range: the scene builds darker and brighter bands from them.
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

Picture make_star_map() {
  constexpr int size = 512, centre = 256;
  const Ramp gold{rgb8(60, 32, 6), rgb8(120, 76, 18), rgb8(176, 128, 40), rgb8(214, 176, 84), rgb8(236, 214, 150)};
  Canvas canvas(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::int32_t r = length((x - centre) * 256, (y - centre) * 256) / 256;
      const std::uint32_t angle = atan2_turn(y - centre, x - centre);
      // Streaks: noise that changes quickly around the centre and slowly along the radius.
      const std::int32_t streak = periodic_fbm(static_cast<std::int32_t>(angle) * 64, r * 300, 64, 4, 31);
      const std::int32_t fine = periodic_fbm(static_cast<std::int32_t>(angle) * 256, r * 900, 256, 2, 32);
      std::int32_t t = 30000 + (streak - one / 2) + (fine - one / 2) / 3;
      // Brightest in the middle, darker towards the rim, with a hammered ring half way out.
      t += (one - linearstep(0, 360, r)) / 3 - one / 8;
      t += (one - smoothstep(0, 14, r > 150 ? r - 150 : 150 - r)) / 10;
      canvas.at(x, y) = gold.at(clamp_unit(t));
    }
  return with_palette("star_map.scf", canvas, sample_ramp(gold, 16), 50000);
}

}  // namespace forge::pictures
