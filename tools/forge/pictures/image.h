// The two kinds of picture in the making: painted colour, and the final palette indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/forge/pictures/colour.h"

namespace forge::pictures {

struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;

  Canvas(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Paints colour c over pixel (x, y) with coverage t (Q16); pixels off the canvas are skipped.
  void blend(int x, int y, Rgb c, std::int32_t t) {
    if (x < 0 || y < 0 || x >= width || y >= height || t <= 0) return;
    Rgb& p = at(x, y);
    p = mix(p, c, clamp_unit(t));
  }
};

// A finished picture: what a file holds.
struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::uint8_t> palette;  // 768 components, 0..63
  std::vector<std::uint8_t> pixels;   // width * height indices
};

}  // namespace forge::pictures
