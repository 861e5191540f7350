// gfx2.scf: the west wind out in space. A ringed planet, lit from the left, sails through a
// nebula that the wind has drawn out into long streams.
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"

namespace forge::pictures {

namespace {

constexpr int width = 640, height = 480;
constexpr int planet_x = 250, planet_y = 250, planet_r = 118;
// The ring plane leans by this angle (65536 to the turn) and is seen this flat (Q16).
constexpr std::uint32_t ring_tilt = 65536 - 2600;
constexpr std::int32_t ring_flatness = 15000;

void paint_nebula(Canvas& canvas) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::int32_t stream = warped_fbm(x * 110, y * 420, 6, 190000, 5);
      const std::int32_t dust = fbm(x * 200, y * 260, 5, 6);
      Rgb c = mix(rgb8(2, 2, 10), rgb8(6, 8, 26), y * one / height);
      c = add(c, rgb8(30, 80, 150), mul_q16(smoothstep(22000, 50000, stream), 50000));
      c = add(c, rgb8(120, 50, 150), mul_q16(smoothstep(30000, 50000, mul_q16(stream, dust) * 2), 36000));
      c = add(c, rgb8(150, 220, 250), mul_q16(smoothstep(42000, 58000, stream), 30000));
      // Thin bright threads where the stream crosses its level lines: the wind's own lines.
      const std::int32_t band = (stream * 7) & 0xFFFF;
      const std::int32_t edge = band < one / 2 ? band : one - band;
      c = add(c, rgb8(120, 200, 255), mul_q16(one - smoothstep(0, 5000, edge), mul_q16(smoothstep(26000, 46000, stream), 22000)));
      canvas.at(x, y) = c;
    }
  scatter_stars(canvas, 0, height, 14, 23, 62000);
}

// Position in the ring plane of a pixel: distance from the planet's centre as if the plane were
// seen face on (pixels), and whether the point lies on the near side.
struct RingPoint {
  std::int32_t radius;  // 1/256 pixel
  bool near;
};

RingPoint ring_point(int x, int y) {
  const std::int64_t dx = x - planet_x, dy = y - planet_y;
  const std::int64_t u = (dx * cos_q16(ring_tilt) - dy * sin_q16(ring_tilt)) >> 8;  // 1/256 pixel
  const std::int64_t v = (dx * sin_q16(ring_tilt) + dy * cos_q16(ring_tilt)) >> 8;
  return {length(u, v * one / ring_flatness), v > 0};
}

// Brightness of the ring material at a radius (1/256 pixel): ringlets a few pixels wide, and
// one dark gap.
std::int32_t ring_density(std::int32_t radius) {
  const std::int32_t inner = planet_r * 130 * 256 / 100, outer = planet_r * 205 * 256 / 100;
  if (radius < inner || radius > outer) return 0;
  const std::int32_t ringlets = 14000 + fbm(radius * 48, 0, 3, 61) * 3 / 4 + fbm(radius * 6, 0, 2, 62) / 3;
  const std::int32_t gap = planet_r * 172 * 256 / 100;
  const std::int32_t cassini = one - mul_q16(smoothstep(gap - 1400, gap, radius), one - smoothstep(gap + 1000, gap + 2400, radius)) * 7 / 8;
  const std::int32_t edges = mul_q16(smoothstep(inner, inner + 2000, radius), one - smoothstep(outer - 3000, outer, radius));
  return clamp_unit(mul_q16(mul_q16(ringlets, cassini), edges));
}

void paint_ring(Canvas& canvas, bool near) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const RingPoint p = ring_point(x, y);
      if (p.near != near) continue;
      const std::int32_t density = ring_density(p.radius);
      if (density == 0) continue;
      // The far side of the ring is lit; the near side has the planet's shadow on its right.
      const Rgb ice = mix(rgb8(150, 170, 190), rgb8(230, 225, 205), p.radius / (planet_r * 2));
      // The planet's shadow falls on the ring behind it, on the side away from the light.
      std::int32_t light = one;
      if (!near && x > planet_x + planet_r / 3) light = 14000;
      canvas.blend(x, y, scale(ice, light), mul_q16(density, 52000));
    }
}

void paint_planet(Canvas& canvas) {
  const Ramp bands{rgb8(40, 70, 110), rgb8(90, 140, 170), rgb8(190, 210, 215), rgb8(70, 110, 150),
                   rgb8(30, 50, 90), rgb8(120, 160, 180), rgb8(60, 90, 130)};
  for (int y = planet_y - planet_r - 1; y <= planet_y + planet_r + 1; ++y)
    for (int x = planet_x - planet_r - 1; x <= planet_x + planet_r + 1; ++x) {
      const std::int32_t cover = disc_coverage(x, y, planet_x * 256 + 128, planet_y * 256 + 128, planet_r * 256);
      if (cover == 0) continue;
      const std::int64_t dx = x - planet_x, dy = y - planet_y;
      const std::int64_t r2 = static_cast<std::int64_t>(planet_r) * planet_r;
      const std::int64_t dz2 = r2 - dx * dx - dy * dy;
      const std::int32_t nz = dz2 > 0 ? static_cast<std::int32_t>(isqrt(static_cast<std::uint64_t>(dz2)) * one / planet_r) : 0;
      const std::int32_t nx = static_cast<std::int32_t>(dx * one / planet_r), ny = static_cast<std::int32_t>(dy * one / planet_r);
      // Latitude bands, stirred by the planet's own winds.
      const std::int32_t swirl = warped_fbm(x * 400, y * 2400, 5, 40000, 71) - one / 2;
      const std::int32_t latitude = (ny + one) / 2 + swirl / 4;
      const Rgb surface = bands.at(latitude);
      // Light from the upper left, and a thin blue rim of atmosphere on the lit limb.
      const std::int32_t lambert = clamp_unit(static_cast<std::int32_t>(
          (-static_cast<std::int64_t>(nx) * 40000 - static_cast<std::int64_t>(ny) * 30000 + static_cast<std::int64_t>(nz) * 36000) >> 16));
      Rgb c = scale(surface, 4000 + lambert * 11 / 10);
      c = add(c, rgb8(90, 160, 255), mul_q16(one - nz, mul_q16(lambert, 40000)));
      canvas.blend(x, y, c, cover);
    }
}

}  // namespace

Picture make_wind() {
  Canvas canvas(width, height);
  paint_nebula(canvas);
  paint_ring(canvas, false);
  paint_planet(canvas);
  paint_ring(canvas, true);
  return quantize("gfx2.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
