// Chrome lettering: a bevelled fill that mirrors a bright sky over dark ground, with a glow, a
// dark outline and a drop shadow. The title pages, the menu and the credits share it.
#pragma once

#include <cstdint>

#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/image.h"

namespace forge::pictures {

struct ChromeStyle {
  std::int32_t half = 4 * 256;      // stroke half-width, 1/256 pixel
  std::int32_t bevel = 3 * 256;     // width of the lit slope at the edge, 1/256 pixel
  std::int32_t outline = 2 * 256;   // dark rim around the strokes, 1/256 pixel
  int top = 0, bottom = 0;          // rows the chrome's reflection spans (the letters' height)
  std::int32_t lean = 0;            // Q16 tilt of the reflected horizon per pixel of x
  Rgb glow_colour = rgb8(30, 120, 200);
  std::int32_t glow_radius = 24;    // pixels
  std::int32_t glow_strength = 30000;
  int shadow_dx = 4, shadow_dy = 5;
};

void paint_chrome(Canvas& canvas, const DistanceField& field, const ChromeStyle& style);

}  // namespace forge::pictures
