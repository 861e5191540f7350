// The square, round-cornered capitals and digits of the group's logo and sign. Each glyph is
// one outline in a box 1000 units high whose left edge is x = 0 (about 800 wide): strokes are
// 220 thick, and every counter is opened to the outside by a 2-unit stencil cut, so that the
// glyph stays one simple outline and its extrusion one closed surface.
#pragma once

#include "tools/forge/mesh/extrude.h"

namespace forge::mesh {

// How many points the rounded corners get: large outer corners, the counters' small
// corners, and the middle-sized ones (the shoulder of R, the waist of B).
struct GlyphDetail {
  int outer = 9;
  int inner = 4;
  int middle = 6;
  int small = 3;
};

struct Glyph {
  Outline outline;
  std::int64_t width = 0;
};

// One of C, O, L, D, H, A, R, B of the logo, or Q, 7, 9, 6 of the sign; 'Q', '7', '9'
// and '6' take a width (the sign's glyphs are extended).
Glyph make_glyph(char letter, const GlyphDetail& detail, std::int64_t width = 800);

}  // namespace forge::mesh
