// menu3.sci: the start menu. A night sky over a dark sea, the demo's name, and the five
// resolution lines, each drawn in its own palette entry (0xF1 to 0xF5) so the menu can light the
// line under the pointer by changing one colour. Only the solid core of each line uses that
// entry; its soft edge and dark outline are ordinary background colours.
#include <string>

#include "tools/forge/pictures/chrome.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"
#include "tools/forge/pictures/text_paint.h"

namespace forge::pictures {

namespace {

constexpr int width = 320, height = 200;
constexpr int first_line_colour = 0xF1;
constexpr std::int32_t line_half_width = 215;  // 1/256 pixel: strokes about 1.7 pixels wide
constexpr int line_top[5] = {80, 98, 118, 140, 160};
constexpr int line_bottom[5] = {97, 117, 139, 159, 180};
constexpr const char* line_text[5] = {"320x200", "640x480", "800x600", "1024x768", "1280x1024"};

void paint_backdrop(Canvas& canvas) {
  const Ramp sky{rgb8(4, 6, 22), rgb8(10, 18, 52), rgb8(22, 44, 86), rgb8(30, 64, 102)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::int32_t mist = fbm(x * 700, y * 1400, 5, 11);
      Rgb c = sky.at(y * one / height);
      c = add(c, rgb8(40, 70, 110), mul_q16(smoothstep(one / 2, one, mist), 20000));
      canvas.at(x, y) = c;
    }
  scatter_stars(canvas, 0, 120, 9, 5, 52000);
  // The far shore along the bottom edge, and its glow on the water below it.
  paint_skyline(canvas, 193, 6, rgb8(3, 5, 14), 19);
  for (int y = 194; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.at(x, y) = mix(rgb8(4, 10, 26), canvas.at(x, 2 * 193 - y), 20000);
  // A panel of dark glass behind the five lines, with a thin steel rim.
  for (int y = 74; y <= 186; ++y)
    for (int x = 70; x < 250; ++x) {
      const bool rim = y == 74 || y == 186 || x == 70 || x == 249;
      canvas.at(x, y) = rim ? mix(canvas.at(x, y), rgb8(120, 160, 200), 30000)
                            : mix(canvas.at(x, y), rgb8(2, 4, 14), 40000);
    }
}

void paint_title(Canvas& canvas) {
  TextLayout big;
  big.cap_height = 28 * 256;
  big.tracking = 3 * 256;
  big.slant = 9000;
  const DistanceField name(lay_out_centred("ZEPHYRA", 160 * 256, 42 * 256, big), width, height, 13);
  ChromeStyle style;
  style.half = 440;
  style.bevel = 300;
  style.outline = 180;
  style.top = 12, style.bottom = 44;
  style.glow_colour = rgb8(40, 150, 220);
  style.glow_radius = 10;
  style.glow_strength = 26000;
  style.shadow_dx = 1, style.shadow_dy = 2;
  paint_chrome(canvas, name, style);

  TextLayout small;
  small.cap_height = 8 * 256;
  small.tracking = 2 * 256 / 2;
  const DistanceField prompt(lay_out_centred("choose a resolution", 160 * 256, 62 * 256, small), width, height, 3);
  paint_solid(canvas, prompt, 110, rgb8(150, 190, 220));
}

}  // namespace

Picture make_menu() {
  Canvas canvas(width, height);
  paint_backdrop(canvas);
  paint_title(canvas);

  // The lines: outline and soft edge into the painting, then the solid core into its entry.
  TextLayout line;
  line.cap_height = 11 * 256;
  line.tracking = 1 * 256;
  std::vector<DistanceField> fields;
  for (int n = 0; n < 5; ++n) {
    const int baseline = (line_top[n] + line_bottom[n] + 1) / 2 + 6;
    fields.emplace_back(lay_out_centred(line_text[n], 160 * 256, baseline * 256, line), width, height, 3);
    paint_under(canvas, fields.back(), line_half_width, 200, 0, 0, rgb8(0, 0, 0), 50000);
    paint_solid(canvas, fields.back(), line_half_width, rgb8(255, 255, 255));
  }

  // Entry 0 is never used (the menu shows it as entry 5); entries 1 to 0xF0 hold the painting.
  const std::vector<Dac> entries = median_cut(canvas, first_line_colour - 1);
  Picture picture{"menu3.sci", width, height, palette_bytes(entries, 1), map_to_palette(canvas, entries, 1, one)};
  // The mouse pointer is drawn in entry 15: it takes the painting's brightest colour, so that it
  // shows white and fades with the menu.
  swap_entries(picture, 15, static_cast<std::uint8_t>(entries.size()));
  for (int n = 0; n < 5; ++n) {
    const int entry = first_line_colour + n;
    picture.palette[entry * 3 + 0] = picture.palette[entry * 3 + 1] = picture.palette[entry * 3 + 2] = 63;
    for (int y = line_top[n]; y <= line_bottom[n]; ++y)
      for (int x = 0; x < width; ++x)
        if (stroke_coverage(fields[static_cast<std::size_t>(n)].at(x, y), line_half_width) >= one / 2)
          picture.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(entry);
  }
  return picture;
}

}  // namespace forge::pictures
