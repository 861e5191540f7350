#include "tools/forge/pictures/text_paint.h"

#include <stdexcept>

namespace forge::pictures {

namespace {

// Beyond its reach a field reads as the reach itself, so an effect that extends that far would
// cover the whole canvas: a mistake in the picture's code, refused at once.
void require_reach(const DistanceField& field, std::int32_t extent) {
  if (extent + 256 > field.reach()) throw std::logic_error("a text effect reaches beyond its distance field");
}

}  // namespace

void paint_glow(Canvas& canvas, const DistanceField& field, std::int32_t half, Rgb colour, std::int32_t radius,
                std::int32_t strength) {
  require_reach(field, half + radius * 256);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const std::int32_t g = glow(field.at(x, y) - half, radius * 256);
      if (g > 0) canvas.at(x, y) = add(canvas.at(x, y), colour, mul_q16(g, strength));
    }
}

void paint_under(Canvas& canvas, const DistanceField& field, std::int32_t half, std::int32_t extra, int dx, int dy,
                 Rgb colour, std::int32_t opacity) {
  require_reach(field, half + extra);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const std::int32_t c = stroke_coverage(field.at(x - dx, y - dy), half + extra);
      if (c > 0) canvas.blend(x, y, colour, mul_q16(c, opacity));
    }
}

void paint_fill(Canvas& canvas, const DistanceField& field, std::int32_t half, std::int32_t bevel,
                const std::function<Rgb(const FillPoint&)>& fill) {
  require_reach(field, half);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const std::int32_t d = field.at(x, y);
      const std::int32_t c = stroke_coverage(d, half);
      if (c <= 0) continue;
      const std::int32_t depth = half - d;
      // The slope of the bevel follows the distance field: its gradient points away from the
      // centre line, so a bevel facing the upper left has a gradient pointing there too.
      std::int32_t light = one / 2;
      if (depth < bevel) {
        const std::int32_t gx = field.at(x + 1, y) - field.at(x - 1, y);
        const std::int32_t gy = field.at(x, y + 1) - field.at(x, y - 1);
        const std::int32_t norm = length(gx, gy);
        if (norm > 0) {
          const std::int64_t facing = (-static_cast<std::int64_t>(gx) - gy) * 46341 / norm;  // · (−1, −1)/√2
          const std::int32_t slope = one - linearstep(0, bevel, depth);
          light = clamp_unit(one / 2 + static_cast<std::int32_t>(facing * slope / one / 2));
        }
      }
      canvas.blend(x, y, fill({x, y, depth, light}), c);
    }
}

void paint_solid(Canvas& canvas, const DistanceField& field, std::int32_t half, Rgb colour) {
  paint_fill(canvas, field, half, 0, [colour](const FillPoint&) { return colour; });
}

}  // namespace forge::pictures
