// eyemap.scf: an eyeball in eight colours, unrolled around its pupil the way the eyeball's
// texture coordinates read it: the row v is the distance from the centre of the pupil (0..46
// pupil, 46..118 iris, white sclera beyond, to the back of the ball at 511), the column u the
// angle around it (512 to the turn). Painted as a disc, then read through that unrolling.
//
// The pupil's texels hold eye_pupil_index (160), not 0. The skull scene moves the texels up by 8
// and lights one by adding 16 times its light band (0 to 13) to it, and every band of the
// palette lifts its colours by the same amount, so a pupil drawn in index 0 turned grey in the
// bright bands that face the viewer. From 168 the sum wraps past 255: bands 6 to 13 land on
// bands 0 to 7 of the pupil's colour, which stay black, and band 5 on entry 248, the background's
// darkest colour; so the pupil stays black wherever it faces the viewer, and pales only when
// turned more than about 40 degrees away.
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"

namespace forge::pictures {

namespace {

constexpr int size = 512, centre = 256, pupil = 46, iris = 118;

// The palette, darkest first: pupil, three blues of the iris, the amber ring round the pupil,
// the red of the veins, the pink at their edges, and the white.
const std::vector<Dac>& eye_colours() {
  static const std::vector<Dac> colours{{0, 0, 0},    {6, 14, 28},  {14, 30, 46}, {26, 46, 58},
                                        {44, 34, 14}, {46, 12, 12}, {50, 36, 35}, {50, 49, 47}};
  return colours;
}

Rgb dac_rgb(const Dac& d) { return {d.r * 1040, d.g * 1040, d.b * 1040}; }

// Veins: from behind the equator toward the iris, on the part of the white a viewer sees, each a
// wandering line that thins and fades as it goes, with a branch or two. Painted straight into the unrolled map, where a line along v
// is a meridian of the ball.
void paint_veins(Canvas& canvas, Rgb red) {
  for (int vein = 0; vein < 30; ++vein) {
    const std::uint32_t h = hash3(vein, 0, 31);
    std::int32_t u = static_cast<std::int32_t>(h % size) * 256;  // 1/256 texel
    std::int32_t v = (250 + static_cast<std::int32_t>((h >> 9) % 60)) * 256;
    std::int32_t drift = 0;
    const std::int32_t stop = (iris + 28 + static_cast<std::int32_t>((h >> 16) % 60)) * 256;
    for (int step = 0; v > stop; ++step) {
      const std::uint32_t s = hash3(vein, step, 32);
      drift = clamp(drift + static_cast<std::int32_t>(s % 41) - 20, -60, 60);
      u += drift;
      v -= 128;
      // Thinner toward the iris: 1.1 texels wide at the back, 0.6 at the tip.
      const std::int32_t radius = 150 + mul_q16(linearstep(stop, 300 * 256, v), 130);
      const std::int32_t strength = 24000 + mul_q16(linearstep(stop, stop + 60 * 256, v), 41535);
      u = (u + size * 256) % (size * 256);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = u / 256 + dx, y = v / 256 + dy;
          canvas.blend((x + size) % size, y, red, mul_q16(disc_coverage(x, y, u, v, radius), strength));
        }
      // Now and then a branch leaves at an angle and stops sooner.
      if (step % 40 == 39 && (s >> 12) % 3 == 0) {
        std::int32_t bu = u, bv = v, bdrift = ((s >> 16) % 2 == 0 ? 1 : -1) * 140;
        for (int b = 0; b < 90 && bv > stop; ++b) {
          bu += bdrift;
          bv -= 128;
          bdrift = bdrift * 31 / 32;
          const int x = (bu / 256 + size * 4) % size, y = bv / 256;
          canvas.blend(x, y, red, 30000);
        }
      }
    }
  }
}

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
      Rgb c = dac_rgb(colours[7]);  // the sclera: one white, the light bands shade it
      if (r < iris + 6) {
        // Fibres: noise along the angle only, finely, and a little along the radius.
        const std::int32_t fibre = periodic_fbm(static_cast<std::int32_t>(turn) * 96, r * 1200, 96, 3, 5);
        const std::int32_t ring = linearstep(pupil, iris, r);  // 0 at the pupil, 1 at the rim
        Rgb blue = mix(dac_rgb(colours[2]), dac_rgb(colours[3]), smoothstep(20000, 50000, fibre));
        blue = mix(blue, dac_rgb(colours[1]), smoothstep(48000, one, ring));  // dark limbal ring
        c = mix(dac_rgb(colours[4]), blue, smoothstep(6000, 24000, ring + (fibre - one / 2) / 4));
        c = mix(c, dac_rgb(colours[0]), one - smoothstep((pupil - 2) * 256, (pupil + 1) * 256, r * 256));
        c = mix(c, dac_rgb(colours[7]), smoothstep((iris + 1) * 256, (iris + 5) * 256, r * 256));
      }
      // The window's reflection on the cornea, up and left of the pupil.
      const std::int32_t glint = length((x - centre + 44) * 256, (y - centre + 50) * 256 * 3 / 2) / 256;
      c = mix(c, dac_rgb(colours[7]), one - smoothstep(13, 16, glint));
      canvas.at(u, v) = c;
    }
  paint_veins(canvas, dac_rgb(colours[5]));
  Picture picture = with_palette("eyemap.scf", canvas, colours, 40000);
  for (std::uint8_t& p : picture.pixels)
    if (p == 0) p = eye_pupil_index;
  for (int k = 0; k < 3; ++k) picture.palette[eye_pupil_index * 3 + k] = picture.palette[k];
  return picture;
}

}  // namespace forge::pictures
