// eyemap.scf: an eyeball in eight colours, unrolled around its pupil the way the eyeball's
// texture coordinates read it: the row v is the distance from the centre of the pupil (0..46
// pupil, 46..118 iris, white sclera beyond, to the back of the ball at 511), the column u the
// angle around it (512 to the turn). Painted as a disc, then read through that unrolling.
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

namespace {

constexpr int size = 512, centre = 256, pupil = 46, iris = 118;

// The palette, darkest first: pupil, three blues of the iris, the amber ring round the pupil,
// the red of the veins, and two whites.
const std::vector<Dac>& eye_colours() {
  static const std::vector<Dac> colours{{2, 2, 4},    {6, 14, 28},  {14, 30, 46}, {26, 46, 58},
                                        {44, 34, 14}, {44, 16, 16}, {38, 36, 36}, {49, 48, 46}};
  return colours;
}

Rgb dac_rgb(const Dac& d) { return {d.r * 1040, d.g * 1040, d.b * 1040}; }

}  // namespace

Picture make_eye_map() {
  const std::vector<Dac>& colours = eye_colours();
  Canvas canvas(size, size);
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      // The point of the painted disc this texel shows.
      const std::uint32_t turn = static_cast<std::uint32_t>(u) * 128;  // 65536 to the turn
      const int x = centre + static_cast<int>((static_cast<std::int64_t>(v) * cos_q16(turn)) >> 16);
      const int y = centre + static_cast<int>((static_cast<std::int64_t>(v) * sin_q16(turn)) >> 16);
      const std::int32_t r = v;
      const std::uint32_t angle = turn;
      Rgb c;
      if (r < iris + 6) {
        // Fibres: noise along the angle only, finely, and a little along the radius.
        const std::int32_t fibre = periodic_fbm(static_cast<std::int32_t>(angle) * 96, r * 1200, 96, 3, 5);
        const std::int32_t ring = linearstep(pupil, iris, r);  // 0 at the pupil, 1 at the rim
        Rgb blue = mix(dac_rgb(colours[2]), dac_rgb(colours[3]), smoothstep(20000, 50000, fibre));
        blue = mix(blue, dac_rgb(colours[1]), smoothstep(48000, one, ring));  // dark limbal ring
        c = mix(dac_rgb(colours[4]), blue, smoothstep(6000, 24000, ring + (fibre - one / 2) / 4));
        c = mix(c, dac_rgb(colours[0]), one - smoothstep((pupil - 2) * 256, (pupil + 1) * 256, r * 256));
        c = mix(c, dac_rgb(colours[7]), smoothstep((iris + 1) * 256, (iris + 5) * 256, r * 256));
      } else {
        // Sclera, shadowed towards the edges of the map, with veins.
        c = mix(dac_rgb(colours[7]), dac_rgb(colours[6]), linearstep(iris + 60, 300, r));
        const std::int32_t vein_field = warped_fbm(static_cast<std::int32_t>(angle) * 24, r * 500, 4, 40000, 9);
        const std::int32_t band = (vein_field * 5) & 0xFFFF;
        const std::int32_t edge = band < one / 2 ? band : one - band;
        // Veins thin out towards the iris and vanish before they reach it; a blend of red and
        // white would fall on the iris's amber, so a vein is either there or not.
        const std::int32_t vein = mul_q16(one - smoothstep(0, 1800, edge), linearstep(iris + 30, 260, r));
        if (vein > 36000) c = dac_rgb(colours[5]);
      }
      // The window's reflection on the cornea, up and left of the pupil.
      const std::int32_t glint = length((x - centre + 44) * 256, (y - centre + 50) * 256 * 3 / 2) / 256;
      c = mix(c, dac_rgb(colours[7]), one - smoothstep(13, 16, glint));
      canvas.at(u, v) = c;
    }
  return with_palette("eyemap.scf", canvas, colours, 40000);
}

}  // namespace forge::pictures
