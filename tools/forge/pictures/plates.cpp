// map.scf: riveted steel plates. The picture is also the height source of the bump maps, which
// read height from the brightness of its colours: so the palette is one steel-blue ramp from dark
// to bright, and every pixel's brightness is painted as its height. Plate tops are high and
// hammered, the bevels fall to deep seams, and the rivets stand highest of all. Plates repeat
// every 128 pixels, so the texture wraps without a seam.
#include <algorithm>

#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

namespace {

constexpr int size = 512, plate = 128;
constexpr int seam = 2, bevel = 12, rivet_inset = 13, rivet_spacing = 34, rivet_radius = 6;

// Height 0..1 (Q16) of a point inside one plate (px, py in 0..plate-1) of plate number `id`.
std::int32_t plate_height(int px, int py, int id, int x, int y) {
  const int edge = std::min(std::min(px, plate - 1 - px), std::min(py, plate - 1 - py));
  if (edge < seam) return 2000;
  // Hammered top: gentle dents from noise, and a faint tilt of each plate of its own.
  const std::uint32_t h = hash3(id, 0, 5);
  std::int32_t top = 40000 + (periodic_fbm(x * 1024, y * 1024, 8, 3, 9) - one / 2) / 6;
  top += ((static_cast<std::int32_t>(h & 0xFF) - 128) * (px - plate / 2) + (static_cast<std::int32_t>((h >> 8) & 0xFF) - 128) * (py - plate / 2)) / 8;
  // Some plates carry a diamond tread of raised lozenges.
  if ((h >> 20) % 3 == 0) {
    const int a = (px + py) % 16, b = (px - py + plate) % 16;
    const int da = a < 8 ? a : 16 - a, db = b < 8 ? b : 16 - b;
    const bool across = ((px + py) / 16 + (px - py + plate) / 16) % 2 == 0;
    const int lozenge = across ? da * 3 + db : da + db * 3;
    top += 7000 - linearstep(0, 10, lozenge) * 7000 / one * 2;
  }
  const std::int32_t slope = smoothstep(seam, bevel, edge);
  std::int32_t height = lerp(9000, top, slope);
  // Rivets on a line inside each edge, highest at their centres.
  for (int side = 0; side < 4; ++side) {
    const int along = side < 2 ? px : py;
    const int across = side == 0 ? py : side == 1 ? plate - 1 - py : side == 2 ? px : plate - 1 - px;
    const int nearest = ((along - rivet_inset + rivet_spacing / 2) / rivet_spacing) * rivet_spacing + rivet_inset;
    if (nearest > plate - rivet_inset) continue;
    const std::int32_t r = length((along - nearest) * 256, (across - rivet_inset) * 256);
    if (r < rivet_radius * 256) {
      const std::int32_t t = one - (r * one) / (rivet_radius * 256);
      const std::int32_t dome = one - mul_q16(one - t, one - t);
      height = std::max(height, lerp(top, 62000, dome));
    }
  }
  return clamp_unit(height);
}

}  // namespace

Picture make_plates() {
  const Ramp steel{rgb8(24, 34, 56), rgb8(56, 76, 104), rgb8(104, 126, 152), rgb8(170, 186, 204)};
  Canvas canvas(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int id = (y / plate) * 4 + x / plate;
      canvas.at(x, y) = steel.at(plate_height(x % plate, y % plate, id, x, y));
    }
  return with_palette("map.scf", canvas, sample_ramp(steel, 16), 40000);
}

}  // namespace forge::pictures
