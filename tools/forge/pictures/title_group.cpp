// txt1.scf: the first title page. The group's name in cold chrome above a night harbour, the
// word "presents" under it, all of it mirrored in the still water.
#include "tools/forge/pictures/chrome.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"
#include "tools/forge/pictures/text_paint.h"
#include "tools/forge/pictures/water.h"

namespace forge::pictures {

namespace {

constexpr int width = 640, height = 480, horizon = 352;

void paint_sky(Canvas& canvas) {
  const Ramp sky{rgb8(2, 3, 14), rgb8(6, 12, 38), rgb8(16, 36, 74), rgb8(38, 78, 112)};
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = sky.at(y * one / horizon);
      // A faint veil of wind-blown cloud across the upper sky.
      const std::int32_t veil = warped_fbm(x * 260, y * 700, 5, 90000, 21);
      c = add(c, rgb8(60, 110, 150), mul_q16(smoothstep(30000, 52000, veil), 15000));
      canvas.at(x, y) = c;
    }
  scatter_stars(canvas, 0, horizon - 40, 11, 7, 60000);
}

// Low warehouses and two cranes on the far shore, black against the glow of the horizon, with a
// few warm windows.
void paint_far_shore(Canvas& canvas) {
  const Rgb shore = rgb8(3, 6, 14);
  paint_skyline(canvas, horizon, 12, shore, 31);
  // Cranes: a tower, a jib and its stays, drawn as thin strokes.
  std::vector<Segment> crane;
  auto line = [&](int x0, int y0, int x1, int y1) { crane.push_back(pixel_segment(x0, y0, x1, y1)); };
  for (int k = 0; k < 2; ++k) {
    const int base = k == 0 ? 86 : 540, top = horizon - 84 + k * 14, dir = k == 0 ? 1 : -1;
    line(base - 7, horizon - 4, base - 2, top);
    line(base + 7, horizon - 4, base + 2, top);
    for (int y = top + 8; y < horizon - 10; y += 12) line(base - 6, y + 12, base + 6, y);
    line(base - 16 * dir, top + 4, base + 96 * dir, top + 4);
    line(base - 16 * dir, top + 9, base + 96 * dir, top + 6);
    line(base, top - 14, base + 96 * dir, top + 4);
    line(base, top - 14, base - 16 * dir, top + 4);
    line(base + 72 * dir, top + 6, base + 72 * dir, top + 40);
  }
  const DistanceField cranes(crane, width, height, 2);
  paint_solid(canvas, cranes, 170, shore);
}

void paint_name(Canvas& canvas) {
  TextLayout layout;
  layout.cap_height = 52 * 256;
  layout.tracking = 5 * 256;
  const DistanceField name(lay_out_centred("COLD HARBOR", 320 * 256, 214 * 256, layout), width, height, 47);
  ChromeStyle style;
  style.half = 5 * 256;
  style.bevel = 4 * 256;
  style.top = 214 - 52 - 6;
  style.bottom = 214 + 6;
  style.glow_radius = 40;
  paint_chrome(canvas, name, style);

  TextLayout small;
  small.cap_height = 26 * 256;
  small.tracking = 14 * 256;
  const DistanceField presents(lay_out_centred("presents", 320 * 256, 288 * 256, small), width, height, 18);
  paint_glow(canvas, presents, 2 * 256, rgb8(40, 110, 170), 14, 24000);
  paint_solid(canvas, presents, 2 * 256, rgb8(200, 228, 245));
}

}  // namespace

Picture make_title_group() {
  Canvas canvas(width, height);
  paint_sky(canvas);
  paint_name(canvas);
  paint_far_shore(canvas);
  reflect_into_water(canvas, horizon, rgb8(2, 8, 20), 30000, 41);
  return quantize("txt1.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
