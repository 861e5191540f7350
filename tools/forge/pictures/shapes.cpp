/*
 * Draws scenery straight onto a canvas. Polygons are filled by testing sixteen sample points per
 * pixel and blending by the share that lies inside. The skyline builds one outline from hashed
 * widths and heights, passes it to the polygon fill, and then sets its windows on top. Stars come
 * from the same hash, one candidate per grid cell, so a seed always gives the same scene.
 */
#include "tools/forge/pictures/shapes.h"

#include <algorithm>

#include "tools/forge/pictures/noise.h"

namespace forge::pictures {

namespace {

// Even-odd inside test of a point in 1/16 pixel units against the polygon in pixels.
bool inside(const std::vector<Point>& points, std::int64_t qx, std::int64_t qy) {
  bool in = false;
  // j trails i and starts at the last point, so the closing edge is tested too.
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const std::int64_t xi = points[i].x * 16, yi = points[i].y * 16;
    const std::int64_t xj = points[j].x * 16, yj = points[j].y * 16;
    // Horizontal edges never pass this test, so yj - yi is not zero below; its sign decides which
    // way the comparison goes.
    if ((yi > qy) != (yj > qy)) {
      // Crossing of the edge with the row, compared without division.
      const std::int64_t lhs = (qx - xi) * (yj - yi);
      const std::int64_t rhs = (xj - xi) * (qy - yi);
      if ((yj > yi) ? lhs < rhs : lhs > rhs) in = !in;
    }
  }
  return in;
}

}  // namespace

void fill_polygon(Canvas& canvas, const std::vector<Point>& points, Rgb colour) {
  if (points.size() < 3) return;
  int x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
  for (const Point& p : points) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
  // A polygon wholly off the canvas leaves an empty range, and nothing is drawn.
  x1 = std::min(x1 + 1, canvas.width - 1), y1 = std::min(y1 + 1, canvas.height - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(points, x * 16 + sx * 4 + 2, y * 16 + sy * 4 + 2)) ++hits;
      if (hits > 0) canvas.blend(x, y, colour, hits * one / 16);
    }
}

std::int32_t disc_coverage(int x, int y, std::int64_t cx, std::int64_t cy, std::int64_t r) {
  const std::int64_t d = length(x * 256 + 128 - cx, y * 256 + 128 - cy);
  // The edge is a ramp one pixel wide: at d = r the result is 128 * 256 = 32768, half covered, and
  // it reaches full or nothing half a pixel to either side.
  return clamp_unit(static_cast<std::int32_t>((r - d + 128) * 256));
}

void paint_skyline(Canvas& canvas, int horizon, int tallest, Rgb colour, std::uint32_t seed) {
  std::vector<Point> outline{{0, horizon + 1}};
  for (int i = 0, x = 0; x < canvas.width; ++i) {
    const std::uint32_t h = hash3(i, 0, seed);
    // Widths run from tallest to 5 * tallest - 1, so tallest must be at least 1 for x to advance.
    const int w = tallest + static_cast<int>(h % static_cast<std::uint32_t>(tallest * 4));
    const int top = horizon - 3 - static_cast<int>((h >> 8) % static_cast<std::uint32_t>(tallest));
    outline.push_back({x, top});
    outline.push_back({x + w, top});
    x += w;
  }
  // The last building may overshoot the right side; the fill clips it.
  outline.push_back({canvas.width, horizon + 1});
  fill_polygon(canvas, outline, colour);
  for (int i = 0; i < canvas.width / 16; ++i) {
    // The second coordinate is 1 here and 0 above, which gives the windows hashes of their own.
    const std::uint32_t h = hash3(i, 1, seed);
    const int x = static_cast<int>(h % static_cast<std::uint32_t>(canvas.width));
    const int y = horizon - 2 - static_cast<int>((h >> 10) % 3);
    if (y >= 0 && y < canvas.height) canvas.at(x, y) = rgb8(250, 190, 110);
  }
}

void scatter_stars(Canvas& canvas, int top, int bottom, int spacing, std::uint32_t seed, std::int32_t brightness) {
  for (int cy = top / spacing; cy * spacing < bottom; ++cy)
    for (int cx = 0; cx * spacing < canvas.width; ++cx) {
      const std::uint32_t h = hash3(cx, cy, seed);
      const int x = cx * spacing + static_cast<int>(h % static_cast<std::uint32_t>(spacing));
      const int y = cy * spacing + static_cast<int>((h >> 8) % static_cast<std::uint32_t>(spacing));
      // The first row of cells may begin above top, and a cell may reach past the right or bottom
      // limit. The caller keeps top and bottom within the canvas.
      if (y < top || y >= bottom || x >= canvas.width) continue;
      // Brightness falls off as a power: many faint stars, a handful of bright ones.
      const std::int32_t u = static_cast<std::int32_t>((h >> 16) & 0xFFFF);
      // Half of the full u leaves an eighth: brightness 36000 gives 4500, whose arm of 1500 is too
      // faint to draw.
      const std::int32_t level = mul_q16(brightness, mul_q16(mul_q16(u, u), u));
      const Rgb tint = (h & 3) == 0 ? rgb8(255, 230, 200) : rgb8(210, 230, 255);
      canvas.at(x, y) = add(canvas.at(x, y), tint, level);
      const std::int32_t arm = level / 3;
      if (arm > 4000) {
        for (int d = -1; d <= 1; d += 2) {
          if (x + d >= 0 && x + d < canvas.width) canvas.at(x + d, y) = add(canvas.at(x + d, y), tint, arm);
          if (y + d >= top && y + d < bottom) canvas.at(x, y + d) = add(canvas.at(x, y + d), tint, arm);
        }
      }
    }
}

}  // namespace forge::pictures
