// staf.scf: the credits. Who made what: the code, the graphics and the music are all the
// group's work, and the page says so in the group's own chrome.
#include "tools/forge/pictures/chrome.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/page.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/text_paint.h"

namespace forge::pictures {

namespace {

constexpr int width = 640, height = 480;

void paint_role(Canvas& canvas, const char* role, const char* who, int baseline) {
  TextLayout label;
  label.cap_height = 18 * 256;
  label.tracking = 10 * 256;
  const DistanceField role_field(lay_out_centred(role, 320 * 256, (baseline - 46) * 256, label), width, height, 10);
  paint_glow(canvas, role_field, 300, rgb8(30, 100, 170), 10, 22000);
  paint_solid(canvas, role_field, 300, rgb8(110, 200, 240));

  TextLayout name;
  name.cap_height = 30 * 256;
  name.tracking = 5 * 256;
  const DistanceField name_field(lay_out_centred(who, 320 * 256, baseline * 256, name), width, height, 16);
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
  const DistanceField heading(lay_out_centred("CREDITS", 320 * 256, 86 * 256, layout), width, height, 26);
  ChromeStyle style;
  style.half = 4 * 256;
  style.top = 86 - 46 - 4, style.bottom = 86 + 4;
  style.glow_radius = 26;
  paint_chrome(canvas, heading, style);

  paint_role(canvas, "code", "COLD HARBOR", 190);
  paint_role(canvas, "graphics", "COLD HARBOR", 280);
  paint_role(canvas, "music", "COLD HARBOR", 370);

  TextLayout small;
  small.cap_height = 15 * 256;
  small.tracking = 5 * 256;
  const DistanceField closing(lay_out_centred("zephyra - made for the q7 party 1996", 320 * 256, 436 * 256, small),
                              width, height, 8);
  paint_glow(canvas, closing, 280, rgb8(200, 120, 40), 8, 16000);
  paint_solid(canvas, closing, 280, rgb8(255, 210, 150));
}

}  // namespace

Picture make_credits() {
  Canvas canvas(width, height);
  paint_page_backdrop(canvas, 401);
  paint_text(canvas);
  return quantize("staf.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
