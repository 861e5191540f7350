// staf.scf: the credits. Who made what: the code, the graphics and the music are all the
// group's work, and the page says so in the group's own chrome.
#include "tools/forge/pictures/chrome.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/page.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"
#include "tools/forge/pictures/text_paint.h"

namespace forge::pictures {

namespace {

constexpr int width = 640, height = 480;

// A wind rose, faint behind the names: eight points, each split into a lit and a shaded half
// along its spine, inside a thin ring. Zephyra is a wind; the rose is her emblem.
void paint_wind_rose(Canvas& canvas, int cx, int cy, int radius) {
  Canvas rose(width, height, rgb8(0, 0, 0));
  std::vector<std::int32_t> cover(static_cast<std::size_t>(width) * height, 0);
  auto at_angle = [&](std::uint32_t angle, std::int32_t r) {
    return Point{cx + static_cast<std::int32_t>((static_cast<std::int64_t>(cos_q16(angle)) * r) >> 16),
                 cy + static_cast<std::int32_t>((static_cast<std::int64_t>(sin_q16(angle)) * r) >> 16)};
  };
  for (int point = 7; point >= 0; --point) {  // the diagonal points first, under the main ones
    const std::uint32_t angle = static_cast<std::uint32_t>(point) * 8192 + 49152;  // point 0 is north
    const std::int32_t reach = point % 2 == 0 ? radius : radius * 58 / 100;
    const Point tip = at_angle(angle, reach);
    const Point left = at_angle(angle - 8192, reach / 6), right = at_angle(angle + 8192, reach / 6);
    const Point centre{cx, cy};
    fill_polygon(rose, {centre, left, tip}, point % 2 == 0 ? rgb8(200, 230, 255) : rgb8(150, 190, 230));
    fill_polygon(rose, {centre, tip, right}, point % 2 == 0 ? rgb8(60, 100, 150) : rgb8(40, 70, 120));
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::int32_t r = length((x - cx) * 256, (y - cy) * 256);
      const std::int32_t ring = stroke_coverage(r > radius * 190 ? r - radius * 190 : radius * 190 - r, 200);
      Rgb c = rose.at(x, y);
      c = add(c, rgb8(120, 170, 220), ring);
      canvas.at(x, y) = add(canvas.at(x, y), c, 14000);
    }
}

void paint_role(Canvas& canvas, const char* role, const char* who, int baseline) {
  TextLayout label;
  label.cap_height = 18 * 256;
  label.tracking = 10 * 256;
  const DistanceField role_field(lay_out_centred(role, 320 * 256, (baseline - 46) * 256, label), width, height, 13);
  paint_glow(canvas, role_field, 300, rgb8(30, 100, 170), 10, 22000);
  paint_solid(canvas, role_field, 300, rgb8(110, 200, 240));

  TextLayout name;
  name.cap_height = 30 * 256;
  name.tracking = 5 * 256;
  const DistanceField name_field(lay_out_centred(who, 320 * 256, baseline * 256, name), width, height, 21);
  ChromeStyle style;
  style.half = 3 * 256;
  style.bevel = 2 * 256;
  style.outline = 3 * 256 / 2;
  style.top = baseline - 33, style.bottom = baseline + 3;
  style.glow_radius = 16;
  style.glow_strength = 22000;
  style.shadow_dx = 2, style.shadow_dy = 3;
  paint_chrome(canvas, name_field, style);
}

void paint_text(Canvas& canvas) {
  TextLayout layout;
  layout.cap_height = 46 * 256;
  layout.tracking = 8 * 256;
  const DistanceField heading(lay_out_centred("CREDITS", 320 * 256, 86 * 256, layout), width, height, 32);
  ChromeStyle style;
  style.half = 4 * 256;
  style.top = 86 - 46 - 4, style.bottom = 86 + 4;
  style.glow_radius = 26;
  paint_chrome(canvas, heading, style);

  // The group's members, by their handles.
  paint_role(canvas, "code", "KELPWIRE", 190);
  paint_role(canvas, "graphics", "MOTHLIGHT", 280);
  paint_role(canvas, "music", "NORTHBELL", 370);

  TextLayout small;
  small.cap_height = 15 * 256;
  small.tracking = 5 * 256;
  const DistanceField closing(lay_out_centred("zephyra by cold harbor - q7 party 1996", 320 * 256, 436 * 256, small),
                              width, height, 11);
  paint_glow(canvas, closing, 280, rgb8(200, 120, 40), 8, 16000);
  paint_solid(canvas, closing, 280, rgb8(255, 210, 150));
}

}  // namespace

Picture make_credits() {
  Canvas canvas(width, height);
  paint_page_backdrop(canvas, 401);
  paint_wind_rose(canvas, 320, 270, 200);
  paint_text(canvas);
  return quantize("staf.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
