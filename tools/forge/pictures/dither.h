// Ordered dithering: the 8×8 Bayer matrix, whose thresholds spread every level evenly over each
// 8×8 block so that a smooth gradient turns into a fine, regular pattern of two neighbouring
// palette colours.
#pragma once

#include <cstdint>

namespace forge::pictures {

// Threshold of pixel (x, y) in 0..63.
constexpr int bayer8(int x, int y) {
  // Built bit by bit: each level of the recursive Bayer construction adds one bit of x ^ y and
  // one of y, interleaved, most significant from the finest level.
  const int a = x ^ y;
  const int b = y;
  return ((a & 1) << 5) | ((b & 1) << 4) | ((a & 2) << 2) | ((b & 2) << 1) | ((a & 4) >> 1) | ((b & 4) >> 2);
}

// Threshold of pixel (x, y) centred on zero, in Q16 of one step: −0.49 .. +0.49.
constexpr std::int32_t bayer8_offset_q16(int x, int y) { return (bayer8(x & 7, y & 7) * 2 - 63) * 512; }

}  // namespace forge::pictures
