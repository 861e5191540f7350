// Object 1, the party's sign: an extended Q and 7 over a bar over 9 and 6, five extruded
// pieces, flat in y (front +y, up +z). No texture coordinates are used (it is drawn at
// environment coordinates only); they hold a fixed spread of 16-bit values.
#include "tools/forge/mesh/extruded_pieces.h"
#include "tools/forge/mesh/glyphs.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/outline_path.h"

namespace forge::mesh {
namespace {

constexpr Extents kSignExtents{16350, 976, 11882};
constexpr std::int64_t kWidth = 1400;  // of each extended glyph
constexpr std::int64_t kGap = 200;     // between the glyphs of a line and between the lines
constexpr std::int64_t kBar = 80;      // half the bar's height

}  // namespace

Shape make_sign() {
  // The Q's larger round corners get a few more points than the digits'.
  const GlyphDetail detail{7, 3, 5, 3};
  const GlyphDetail q_detail{8, 4, 5, 3};
  const std::int64_t half = kWidth + kGap / 2;  // each line is centred on x = 0
  const std::int64_t top = kBar + kGap;             // the top line's baseline
  const std::int64_t bottom = -kBar - kGap - 1000;  // the bottom line's baseline
  std::vector<Outline> pieces{
      place(make_glyph('Q', q_detail, kWidth).outline, 1, -half, top),
      place(make_glyph('7', detail, kWidth).outline, 1, kGap / 2, top),
      {{-half, -kBar}, {half, -kBar}, {half, kBar}, {-half, kBar}},
      place(make_glyph('9', detail, kWidth).outline, 1, -half, bottom),
      place(make_glyph('6', detail, kWidth).outline, 1, kGap / 2, bottom),
  };
  Shape sign = extrude_pieces(pieces, kSignExtents, 3);
  spread_unused_texture(sign, 0x9796);
  return sign;
}

}  // namespace forge::mesh
