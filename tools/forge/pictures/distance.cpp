#include "tools/forge/pictures/distance.h"

#include <algorithm>

namespace forge::pictures {

namespace {

// Squared distance from p to the segment, all in 1/256 pixel.
std::int64_t squared_distance(std::int64_t px, std::int64_t py, const Segment& s) {
  const std::int64_t dx = s.bx - s.ax, dy = s.by - s.ay;
  const std::int64_t len2 = dx * dx + dy * dy;
  std::int64_t ex = px - s.ax, ey = py - s.ay;
  if (len2 > 0) {
    // Projection of p on the segment as a Q16 fraction, clamped to its ends.
    std::int64_t t = ((ex * dx + ey * dy) << 16) / len2;
    t = std::clamp<std::int64_t>(t, 0, one);
    ex = px - (s.ax + dx * t / one);
    ey = py - (s.ay + dy * t / one);
  }
  return ex * ex + ey * ey;
}

}  // namespace

DistanceField::DistanceField(const std::vector<Segment>& strokes, int width, int height, int reach)
    : width_(width), height_(height), reach_(reach * 256) {
  const std::int64_t reach2 = static_cast<std::int64_t>(reach_) * reach_;
  std::vector<std::int64_t> best(static_cast<std::size_t>(width) * height, reach2);
  for (const Segment& s : strokes) {
    // Only the pixels within reach of the segment's box can come closer than `reach`.
    const int x0 = std::max<std::int64_t>(0, (std::min(s.ax, s.bx) - reach_) / 256 - 1);
    const int x1 = std::min<std::int64_t>(width - 1, (std::max(s.ax, s.bx) + reach_) / 256 + 1);
    const int y0 = std::max<std::int64_t>(0, (std::min(s.ay, s.by) - reach_) / 256 - 1);
    const int y1 = std::min<std::int64_t>(height - 1, (std::max(s.ay, s.by) + reach_) / 256 + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        std::int64_t& slot = best[static_cast<std::size_t>(y) * width + x];
        slot = std::min(slot, squared_distance(x * 256 + 128, y * 256 + 128, s));
      }
  }
  distance_.resize(best.size());
  for (std::size_t i = 0; i < best.size(); ++i)
    distance_[i] = static_cast<std::int32_t>(isqrt(static_cast<std::uint64_t>(best[i])));
}

std::int32_t DistanceField::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return reach_;
  return distance_[static_cast<std::size_t>(y) * width_ + x];
}

}  // namespace forge::pictures
