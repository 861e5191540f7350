// Distance fields of pen strokes: for every pixel, how far its centre lies from the nearest
// stroke's centre line. Coverage (anti-aliased edges), outlines, glows and bevels all read it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/forge/pictures/fixed.h"
#include "tools/forge/pictures/font.h"

namespace forge::pictures {

// A stroke between two whole pixel positions.
constexpr Segment pixel_segment(int x0, int y0, int x1, int y1) {
  return {std::int64_t{x0} * 256, std::int64_t{y0} * 256, std::int64_t{x1} * 256, std::int64_t{y1} * 256};
}

class DistanceField {
 public:
  // Distances are exact up to `reach` pixels from the strokes and `reach` beyond.
  DistanceField(const std::vector<Segment>& strokes, int width, int height, int reach);

  // 1/256 pixel.
  std::int32_t at(int x, int y) const;
  // How far distances are exact, 1/256 pixel: every pixel further away reads this value.
  std::int32_t reach() const { return reach_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::int32_t reach_;  // 1/256 pixel
  std::vector<std::int32_t> distance_;
};

// Q16 share of a pixel covered by a stroke of half-width `half` (1/256 pixel) at distance d:
// a one-pixel-wide ramp centred on the edge.
constexpr std::int32_t stroke_coverage(std::int32_t d, std::int32_t half) {
  return clamp_unit((half - d + 128) * 256);
}

// Q16 brightness of a glow of `radius` pixels around an edge at distance `beyond` outside it:
// 1 at the edge, falling as the square of the remaining distance.
constexpr std::int32_t glow(std::int32_t beyond, std::int32_t radius) {
  if (beyond <= 0) return one;
  if (beyond >= radius) return 0;
  const std::int32_t t = one - static_cast<std::int32_t>((static_cast<std::int64_t>(beyond) << 16) / radius);
  return mul_q16(t, t);
}

}  // namespace forge::pictures
