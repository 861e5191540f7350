// thanks.scf: the greetings. A chrome heading and the names of the groups we salute, set in two
// columns, then a word for everyone else on the scene.
#include "tools/forge/pictures/chrome.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/page.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/text_paint.h"

namespace forge::pictures {

namespace {

// Builds one full-colour canvas in layers, backdrop, heading, then names and closing words, and
// reduces it to a palette picture at the end. Text becomes stroke segments, then a distance field,
// which the glow and solid passes read. Layout positions are in 1/256 pixel, hence the factors of
// 256.
constexpr int width = 640, height = 480;

// The loop in paint_names runs to a literal 10, so a change in the number of names must be made
// there too. A character the font has no glyph for makes the layout throw.
constexpr const char* groups[] = {
    "Glass Anchor", "Salt and Iron",  "Ninth Wave",  "Blue Lantern", "Storm Petrel",
    "Iron Gull",    "Driftwood",     "Polar Relay", "Foghorn",      "Tidewater",
};

void paint_heading(Canvas& canvas) {
  TextLayout layout;
  layout.cap_height = 46 * 256;
  layout.tracking = 7 * 256;
  // Half width 4 plus glow radius 26 makes 30, within the 32 given to the field.
  const DistanceField heading(lay_out_centred("GREETINGS", 320 * 256, 92 * 256, layout), width, height, 32);
  ChromeStyle style;
  style.half = 4 * 256;
  // The capitals span y = 46 to 92; half a stroke more on each side gives 42 to 96.
  style.top = 92 - 46 - 4;
  style.bottom = 92 + 4;
  style.glow_radius = 26;
  paint_chrome(canvas, heading, style);

  TextLayout small;
  small.cap_height = 16 * 256;
  small.tracking = 6 * 256;
  const DistanceField from(lay_out_centred("cold harbor sends its best to", 320 * 256, 134 * 256, small), width, height, 13);
  paint_glow(canvas, from, 300, rgb8(30, 90, 150), 10, 20000);
  paint_solid(canvas, from, 300, rgb8(120, 190, 230));
}

void paint_names(Canvas& canvas) {
  TextLayout layout;
  layout.cap_height = 20 * 256;
  layout.tracking = 3 * 256;
  std::vector<Segment> strokes;
  for (int i = 0; i < 10; ++i) {
    // Even indices go left, odd ones right: i = 7 lands at x = 460, baseline 190 + 3 * 44 = 322.
    const int column_x = i % 2 == 0 ? 180 : 460;
    const int baseline = 190 + (i / 2) * 44;
    const std::vector<Segment> name = lay_out_centred(groups[i], column_x * 256, baseline * 256, layout);
    // All names share one field, so each paint pass below runs once, not ten times.
    strokes.insert(strokes.end(), name.begin(), name.end());
  }
  const DistanceField field(strokes, width, height, 18);
  paint_glow(canvas, field, 2 * 256, rgb8(40, 120, 190), 14, 22000);
  paint_under(canvas, field, 2 * 256, 256, 2, 3, rgb8(0, 0, 6), 40000);
  paint_fill(canvas, field, 2 * 256, 2 * 256, [](const FillPoint& p) {
    // Even where p.light is 0 the colour keeps 40000/65536, about 0.61, of its brightness.
    return scale(rgb8(225, 240, 255), 40000 + p.light / 2);
  });

  TextLayout small;
  small.cap_height = 14 * 256;
  small.tracking = 3 * 256;
  const char* lines[] = {"and to every coder, pixel artist and musician", "who made the party nights warm"};
  for (int i = 0; i < 2; ++i) {
    const DistanceField closing(lay_out_centred(lines[i], 320 * 256, (422 + i * 26) * 256, small), width, height, 11);
    paint_glow(canvas, closing, 280, rgb8(200, 120, 40), 8, 16000);
    paint_solid(canvas, closing, 280, rgb8(255, 210, 150));
  }
}

}  // namespace

Picture make_greetings() {
  Canvas canvas(width, height);
  paint_page_backdrop(canvas, 301);
  paint_heading(canvas);
  paint_names(canvas);
  return quantize("thanks.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
