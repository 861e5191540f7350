// Filled shapes for scenery: polygons with anti-aliased edges, discs, and a starry sky.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/forge/pictures/image.h"

namespace forge::pictures {

struct Point {
  std::int32_t x, y;  // pixels
};

// Fills the polygon (even-odd rule) with `colour`; edges are covered 4×4 times per pixel.
void fill_polygon(Canvas& canvas, const std::vector<Point>& points, Rgb colour);

// Q16 coverage of a disc of radius r (1/256 pixel) centred at (cx, cy) (1/256 pixel) at pixel (x, y).
std::int32_t disc_coverage(int x, int y, std::int64_t cx, std::int64_t cy, std::int64_t r);

// A far shore of low warehouses standing on `horizon`, up to `tallest` pixels high, in `colour`,
// with a few warm windows.
void paint_skyline(Canvas& canvas, int horizon, int tallest, Rgb colour, std::uint32_t seed);

// Scattered stars over the rows [top, bottom): about one star per `spacing`² pixels, the
// faint ones many, the bright ones few, each a point with a soft cross of light.
void scatter_stars(Canvas& canvas, int top, int bottom, int spacing, std::uint32_t seed, std::int32_t brightness);

}  // namespace forge::pictures
