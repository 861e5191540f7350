// txt2.scf: the demo's name. "ZEPHYRA", the west wind, in leaning chrome over streams of
// wind-blown light, with the party and the year under it.
#include "tools/forge/pictures/chrome.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"
#include "tools/forge/pictures/text_paint.h"

namespace forge::pictures {

namespace {

constexpr int width = 640, height = 480;

// Streams of light drawn by the wind: flow lines every few rows, bent by slow noise so that they
// sweep and swirl from left to right, each lit in long dashes where gusts pass along it.
void paint_streams(Canvas& canvas) {
  const Ramp night{rgb8(3, 2, 14), rgb8(8, 10, 40), rgb8(14, 24, 60), rgb8(6, 8, 30)};
  constexpr std::int32_t spacing = 20 * one;  // rows between flow lines, Q16 pixels
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = night.at(y * one / height);
      c = add(c, rgb8(80, 40, 150), mul_q16(fbm(x * 90, y * 200, 4, 78), 9000));
      // The height of the flow line through this pixel, in Q16 pixels.
      const std::int32_t bend = (fbm(x * 40, y * 70, 4, 77) - one / 2) * 320 + (fbm(x * 160, y * 220, 3, 79) - one / 2) * 30;
      const std::int32_t flow = y * one + bend;
      const std::int32_t phase = ((flow % spacing) + spacing) % spacing;
      const std::int32_t off_line = phase < spacing / 2 ? phase : spacing - phase;
      const std::int32_t line_index = (flow - phase) / spacing;
      const std::int32_t gust = smoothstep(31000, 47000, fbm(x * 110, line_index * 40000, 3, 80));
      const std::int32_t core = one - smoothstep(0, 3 * one / 2, off_line);
      const std::int32_t halo = one - smoothstep(0, 7 * one, off_line);
      c = add(c, rgb8(90, 180, 240), mul_q16(gust, mul_q16(core, 34000) + mul_q16(halo, 7000)));
      canvas.at(x, y) = c;
    }
  scatter_stars(canvas, 0, height, 15, 9, 40000);
}

void paint_name(Canvas& canvas) {
  TextLayout layout;
  layout.cap_height = 84 * 256;
  layout.tracking = 6 * 256;
  layout.slant = 13000;
  const int baseline = 262;
  const DistanceField name(lay_out_centred("ZEPHYRA", 316 * 256, baseline * 256, layout), width, height, 57);
  ChromeStyle style;
  style.half = 7 * 256;
  style.bevel = 6 * 256;
  style.outline = 3 * 256;
  style.top = baseline - 84 - 8;
  style.bottom = baseline + 8;
  style.lean = one / (14 * 100);  // the reflected horizon rises one row every 14 pixels
  style.glow_colour = rgb8(40, 140, 230);
  style.glow_radius = 48;
  style.glow_strength = 34000;
  style.shadow_dx = 6, style.shadow_dy = 7;
  paint_chrome(canvas, name, style);

  TextLayout small;
  small.cap_height = 24 * 256;
  small.tracking = 9 * 256;
  const DistanceField party(lay_out_centred("Q7 PARTY 1996", 320 * 256, 330 * 256, small), width, height, 20);
  paint_glow(canvas, party, 2 * 256, rgb8(200, 120, 40), 16, 18000);
  paint_solid(canvas, party, 2 * 256 + 64, rgb8(255, 214, 140));
  // A thin line of light under the name, fading at both ends.
  for (int x = 120; x < 520; ++x) {
    const std::int32_t fade = mul_q16(smoothstep(120, 260, x), one - smoothstep(380, 520, x));
    canvas.at(x, 294) = add(canvas.at(x, 294), rgb8(120, 200, 255), mul_q16(fade, 50000));
    canvas.at(x, 293) = add(canvas.at(x, 293), rgb8(60, 120, 200), mul_q16(fade, 20000));
    canvas.at(x, 295) = add(canvas.at(x, 295), rgb8(60, 120, 200), mul_q16(fade, 20000));
  }
}

}  // namespace

Picture make_title_demo() {
  Canvas canvas(width, height);
  paint_streams(canvas);
  paint_name(canvas);
  return quantize("txt2.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
