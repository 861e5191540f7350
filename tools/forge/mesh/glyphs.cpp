/*
 * Builds letters and digits from hand-placed corner lists, which trace_corners turns into
 * outlines; make_glyph picks the builder. Each list runs counter-clockwise round the outside.
 * Where a counter is closed, the path enters along one side of a cut, goes round the counter
 * clockwise and leaves along the other side. The order of the corners is therefore part of the
 * shape, since extrude needs a simple counter-clockwise outline.
 */
#include "tools/forge/mesh/glyphs.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "tools/forge/mesh/outline_path.h"

namespace forge::mesh {
namespace {

// Half the width of a stencil cut: two units, the least that keeps the outline simple (its
// edges apart) after scaling, so that the cut is a seam rather than a slot through the letter.
constexpr std::int64_t kCut = 1;

// Corners with four values are rounded, the last value being a point count from GlyphDetail. The
// inner corners use 80, which is the outer 300 less the 220 stroke. The right side is open between
// z = 220 and 780, so no cut is needed.
Glyph letter_c(const GlyphDetail& d) {
  return {trace_corners({{800, 780},
                         {800, 1000},
                         {0, 1000, 300, d.outer},
                         {0, 0, 300, d.outer},
                         {800, 0},
                         {800, 220},
                         {220, 220, 80, d.inner},
                         {220, 780, 80, d.inner}}),
          800};
}

void append(std::vector<Corner>& corners, std::initializer_list<Corner> more) {
  for (const Corner& c : more) corners.push_back(c);
}

// O and Q share the ring; Q squares off the lower right corner into a tail.
Glyph ring_letter(const GlyphDetail& d, std::int64_t w, bool tail) {
  const std::int64_t c = w / 2;
  // The path starts at the right lip of the cut, and the last corner, {c + kCut, 220}, closes back
  // down to it. For w = 800 the lips are x = 399 and 401.
  std::vector<Corner> corners{{c + kCut, 0}};
  if (tail) {
    // The tail reaches x = w + 140 while the glyph still reports width w, so centring by width
    // centres the ring and leaves the tail hanging over.
    append(corners, {{w + 140, 0}, {w + 140, 180}, {w, 180}});
  } else {
    corners.push_back({w, 0, 300, d.outer});
  }
  append(corners, {{w, 1000, 300, d.outer},
                                 {0, 1000, 300, d.outer},
                                 {0, 0, 300, d.outer},
                                 {c - kCut, 0},
                                 {c - kCut, 220},
                                 {220, 220, 80, d.inner},
                                 {220, 780, 80, d.inner},
                                 {w - 220, 780, 80, d.inner},
                                 {w - 220, 220, 80, d.inner},
                   {c + kCut, 220}});
  return {trace_corners(corners), w};
}

Glyph letter_l() { return {trace_corners({{0, 0}, {700, 0}, {700, 220}, {220, 220}, {220, 1000}, {0, 1000}}), 700}; }

// The cut sits at x = 330, not at the middle, so both lips meet straight edges: the outer rounding
// of 400 begins at x = 400, the inner one of 200 at x = 380.
Glyph letter_d(const GlyphDetail& d) {
  return {trace_corners({{0, 0},
                         {330 - kCut, 0},
                         {330 - kCut, 220},
                         {220, 220},
                         {220, 780},
                         {580, 780, 200, d.middle},
                         {580, 220, 200, d.middle},
                         {330 + kCut, 220},
                         {330 + kCut, 0},
                         {800, 0, 400, d.outer},
                         {800, 1000, 400, d.outer},
                         {0, 1000}}),
          800};
}

Glyph letter_h() {
  return {trace_corners({{0, 0}, {220, 0}, {220, 400}, {580, 400}, {580, 0}, {800, 0},
                         {800, 1000}, {580, 1000}, {580, 620}, {220, 620}, {220, 1000}, {0, 1000}}),
          800};
}

// The cut runs through the crossbar, z = 360 to 580, joining the counter to the open space between
// the legs.
Glyph letter_a(const GlyphDetail& d) {
  return {trace_corners({{0, 0},
                         {220, 0},
                         {220, 360},
                         {400 - kCut, 360},
                         {400 - kCut, 580},
                         {220, 580},
                         {220, 780, 80, d.inner},
                         {580, 780, 80, d.inner},
                         {580, 580},
                         {400 + kCut, 580},
                         {400 + kCut, 360},
                         {580, 360},
                         {580, 0},
                         {800, 0},
                         {800, 1000, 300, d.outer},
                         {0, 1000, 300, d.outer}}),
          800};
}

// The cut crosses the bar at x = 280, left of the leg, which leaves the bar at x = 330. The leg's
// foot reaches 820, past the bowl's 800, and sets the width.
Glyph letter_r(const GlyphDetail& d) {
  return {trace_corners({{0, 0},
                         {220, 0},
                         {220, 360},
                         {280 - kCut, 360},
                         {280 - kCut, 580},
                         {220, 580},
                         {220, 780},
                         {560, 780, 90, d.inner},
                         {560, 580, 90, d.inner},
                         {280 + kCut, 580},
                         {280 + kCut, 360},
                         {330, 360},
                         {580, 0},
                         {820, 0},
                         {600, 360},
                         {800, 360, 180, d.middle},
                         {800, 1000, 300, d.outer},
                         {0, 1000}}),
          820};
}

// Two counters take two cuts: the lower is entered through the bottom stroke at x = 400, the upper
// through the top stroke at x = 360. Between them the path climbs the right side and steps in from
// 780 to 700 at z = 480.
Glyph letter_b(const GlyphDetail& d) {
  return {trace_corners({{0, 0},
                         {400 - kCut, 0},
                         {400 - kCut, 220},
                         {220, 220},
                         {220, 420},
                         {560, 420, 80, d.inner},
                         {560, 220, 80, d.inner},
                         {400 + kCut, 220},
                         {400 + kCut, 0},
                         {780, 0, 260, d.outer},
                         {780, 480, 60, d.small},
                         {700, 480},
                         {700, 1000, 240, d.outer},
                         {360 + kCut, 1000},
                         {360 + kCut, 780},
                         {500, 780, 80, d.inner},
                         {500, 600, 80, d.inner},
                         {220, 600},
                         {220, 780},
                         {360 - kCut, 780},
                         {360 - kCut, 1000},
                         {0, 1000}}),
          780};
}

Glyph digit_7(std::int64_t w) {
  return {trace_corners({{0, 780}, {w - 300, 780}, {w / 2 - 150, 0}, {w / 2 + 90, 0}, {w, 820}, {w, 1000}, {0, 1000}}),
          w};
}

Glyph digit_9(const GlyphDetail& d, std::int64_t w) {
  // Left lip of the cut; s + 2 * kCut is the right one, so w = 800 gives 399 and 401. The counter
  // spans x = 220 to w - 220, so w must stay well above 440.
  const std::int64_t s = w / 2 - kCut;
  return {trace_corners({{0, 0},
                         {w, 0, 300, d.outer},
                         {w, 1000, 300, d.outer},
                         {0, 1000, 300, d.outer},
                         {0, 380},
                         {s, 380},
                         {s, 600},
                         {220, 600},
                         {220, 780, 80, d.inner},
                         {w - 220, 780, 80, d.inner},
                         {w - 220, 600, 80, d.inner},
                         {s + 2 * kCut, 600},
                         {s + 2 * kCut, 380},
                         {w - 220, 380},
                         {w - 220, 220},
                         {0, 220}}),
          w};
}

}  // namespace

// Only Q, 7, 9 and 6 use width; the other letters keep their fixed widths whatever is passed. An
// unknown letter ends the program.
Glyph make_glyph(char letter, const GlyphDetail& detail, std::int64_t width) {
  switch (letter) {
    case 'C': return letter_c(detail);
    case 'O': return ring_letter(detail, 800, false);
    case 'Q': return ring_letter(detail, width, true);
    case 'L': return letter_l();
    case 'D': return letter_d(detail);
    case 'H': return letter_h();
    case 'A': return letter_a(detail);
    case 'R': return letter_r(detail);
    case 'B': return letter_b(detail);
    case '7': return digit_7(width);
    case '9': return digit_9(detail, width);
    case '6': {
      // The 6 is the 9 turned about the middle of its box, so it stays within the same width. A
      // half turn keeps the outline counter-clockwise, where a mirror image would reverse it.
      Glyph nine = digit_9(detail, width);
      return {half_turn(nine.outline, width / 2, 500), width};
    }
    default:
      std::fprintf(stderr, "forge: no glyph for '%c'\n", letter);
      std::exit(1);
  }
}

}  // namespace forge::mesh
