// Colours while a picture is being painted: 16 bits a component (0..65535), far finer than the
// 6-bit levels of the palette, so that blends and gradients lose nothing before dithering.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tools/forge/pictures/fixed.h"

namespace forge::pictures {

struct Rgb {
  std::int32_t r = 0, g = 0, b = 0;  // 0..65535 each
};

// From the familiar 8-bit notation, e.g. rgb8(0x20, 0x40, 0x80).
constexpr Rgb rgb8(int r, int g, int b) { return {r * 257, g * 257, b * 257}; }

constexpr Rgb mix(Rgb a, Rgb b, std::int32_t t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}
constexpr Rgb scale(Rgb c, std::int32_t q16) {
  return {clamp(mul_q16(c.r, q16), 0, 65535), clamp(mul_q16(c.g, q16), 0, 65535),
          clamp(mul_q16(c.b, q16), 0, 65535)};
}
// Light added on top: a + b · t, saturating.
constexpr Rgb add(Rgb a, Rgb b, std::int32_t t = one) {
  return {clamp(a.r + mul_q16(b.r, t), 0, 65535), clamp(a.g + mul_q16(b.g, t), 0, 65535),
          clamp(a.b + mul_q16(b.b, t), 0, 65535)};
}
// Perceived brightness, 0..65535.
constexpr std::int32_t luma(Rgb c) { return (c.r * 77 + c.g * 150 + c.b * 29) >> 8; }

// A gradient through evenly spaced key colours; t in Q16, 0 gives the first key, 1 the last.
class Ramp {
 public:
  Ramp(std::initializer_list<Rgb> keys) : keys_(keys) {}
  Rgb at(std::int32_t t) const;

 private:
  std::vector<Rgb> keys_;
};

}  // namespace forge::pictures
