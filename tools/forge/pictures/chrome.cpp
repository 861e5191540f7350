/*
 * Paints chrome lettering from one distance field in layers, back to front: optional glow, offset
 * shadow, dark outline, thin light rim, then the shaded face. Later layers go over earlier ones,
 * so the order of the calls matters.
 */
#include "tools/forge/pictures/chrome.h"

#include "tools/forge/pictures/text_paint.h"

namespace forge::pictures {

void paint_chrome(Canvas& canvas, const DistanceField& field, const ChromeStyle& style) {
  if (style.glow_radius > 0) paint_glow(canvas, field, style.half, style.glow_colour, style.glow_radius, style.glow_strength);
  paint_under(canvas, field, style.half, style.outline + 256, style.shadow_dx, style.shadow_dy, rgb8(0, 1, 6), 40000);
  paint_under(canvas, field, style.half, style.outline, 0, 0, rgb8(4, 10, 26), one);
  paint_under(canvas, field, style.half, style.outline / 3, 0, 0, rgb8(120, 170, 215), 40000);
  // Sky at the top of the letters, a dark horizon just under the middle, bright ground below.
  const Ramp chrome{rgb8(255, 255, 255), rgb8(180, 215, 242), rgb8(80, 130, 180), rgb8(16, 32, 64),
                    rgb8(40, 84, 132), rgb8(130, 195, 235), rgb8(225, 248, 255)};
  // At least 1, so the division below also works for a zero or inverted height.
  const int span = style.bottom > style.top ? style.bottom - style.top : 1;
  paint_fill(canvas, field, style.half, style.bevel, [&](const FillPoint& p) {
    const std::int32_t t = (p.y - style.top) * one / span + (p.x - canvas.width / 2) * style.lean;
    // A light of 30000 gives 28000 + 30000 + 10000 = 68000, just over 1.0 in Q16.
    const Rgb lit = scale(chrome.at(t), 28000 + p.light + p.light / 3);
    return add(lit, rgb8(255, 255, 255), mul_q16(smoothstep(42000, one, p.light), 46000));
  });
}

}  // namespace forge::pictures
