// Object 0, the group's logo: COLD along the top of a ring and HARBOR along its bottom, both
// read left to right, the letters 30 degrees apart and upright toward the ring's outside (top
// word) or its centre (bottom word). Flat in y: the front of the letters faces +y, and their
// up is +z. The fronts are 88% of the backs, shrunk toward the middle of the ring: seen from
// the front at the scene's closest distance the nearer front faces would otherwise reach past
// the top and bottom of the screen, while the farther backs stay inside it. No texture coordinates are used (it is drawn at environment coordinates only);
// they hold a fixed spread of 16-bit values.
#include <string>

#include "tools/forge/mesh/extruded_pieces.h"
#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/glyphs.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/outline_path.h"

namespace forge::mesh {
namespace {

constexpr Extents kLogoExtents{16350, 3244, 15447};
// Glyph units are made 64 times finer before turning, so rounding stays far below a unit of
// the stored coordinates.
constexpr std::int64_t kFine = 64;
constexpr std::int64_t kRingRadius = 2400 * kFine;  // to the middle of the letters

// The glyph centred on the origin, turned by angle and moved out along direction (s, c) to
// the ring.
Outline on_ring(const Glyph& glyph, std::int64_t angle, std::int64_t along_x, std::int64_t along_z) {
  const Outline centred = place(glyph.outline, kFine, -glyph.width * kFine / 2, -500 * kFine);
  const Outline turned = rotate(centred, angle);
  return place(turned, 1, mul_one(kRingRadius, along_x), mul_one(kRingRadius, along_z));
}

}  // namespace

Shape make_logo() {
  const GlyphDetail detail{9, 4, 7, 2};
  std::vector<Outline> pieces;
  const std::string top = "COLD";
  for (std::size_t i = 0; i < top.size(); ++i) {
    // Clockwise from the top: -45, -15, 15, 45 degrees.
    const std::int64_t angle = turns(2 * static_cast<std::int64_t>(i) - 3, 24);
    const SinCos sc = sin_cos(angle);
    pieces.push_back(on_ring(make_glyph(top[i], detail), -angle, sc.sin, sc.cos));
  }
  const std::string bottom = "HARBOR";
  for (std::size_t i = 0; i < bottom.size(); ++i) {
    // Counter-clockwise from the bottom: -75 to 75 degrees.
    const std::int64_t angle = turns(2 * static_cast<std::int64_t>(i) - 5, 24);
    const SinCos sc = sin_cos(angle);
    pieces.push_back(on_ring(make_glyph(bottom[i], detail), angle, sc.sin, -sc.cos));
  }
  Shape logo = extrude_pieces(pieces, kLogoExtents, 2, 88);
  spread_unused_texture(logo, 0x0C01D);
  return logo;
}

}  // namespace forge::mesh
