// Painting laid-out text through its distance field: glows, drop shadows, outlines, and fills
// that may be shaded like a bevelled metal edge.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/image.h"

namespace forge::pictures {

// A soft halo of `radius` pixels around strokes of half-width `half` (1/256 pixel), added as light.
void paint_glow(Canvas& canvas, const DistanceField& field, std::int32_t half, Rgb colour, std::int32_t radius,
                std::int32_t strength);

// The strokes widened by `extra` (1/256 pixel) and shifted by (dx, dy) pixels, painted with
// `opacity` (Q16): a drop shadow, or with no shift an outline under the fill.
void paint_under(Canvas& canvas, const DistanceField& field, std::int32_t half, std::int32_t extra, int dx, int dy,
                 Rgb colour, std::int32_t opacity);

// What a fill sees of a pixel: its place, its depth inside the stroke (1/256 pixel from the
// edge) and the Q16 light of a bevel lit from the upper left (0.5 on flat ground).
struct FillPoint {
  int x, y;
  std::int32_t depth;
  std::int32_t light;
};

// The strokes themselves, coloured pixel by pixel by `fill`; `bevel` (1/256 pixel) is how far
// from the edge the bevel's slope reaches.
void paint_fill(Canvas& canvas, const DistanceField& field, std::int32_t half, std::int32_t bevel,
                const std::function<Rgb(const FillPoint&)>& fill);

// A plain fill of one colour.
void paint_solid(Canvas& canvas, const DistanceField& field, std::int32_t half, Rgb colour);

}  // namespace forge::pictures
