// From painted colour to palette indices: a palette chosen by median cut, and the mapping of
// every pixel to its nearest entry after an ordered-dither offset.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/forge/pictures/image.h"

namespace forge::pictures {

struct Dac {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..63
};

constexpr Dac to_dac(Rgb c) {
  return {static_cast<std::uint8_t>((clamp(c.r, 0, 65535) * 63 + 32767) / 65535),
          static_cast<std::uint8_t>((clamp(c.g, 0, 65535) * 63 + 32767) / 65535),
          static_cast<std::uint8_t>((clamp(c.b, 0, 65535) * 63 + 32767) / 65535)};
}

// Up to `count` colours that represent the canvas, darkest first.
std::vector<Dac> median_cut(const Canvas& canvas, int count);

// Maps the canvas onto `entries` (palette indices `first`, `first` + 1, …): each pixel is moved
// by its Bayer threshold, `dither` (Q16 of one 6-bit level) wide, and takes the nearest entry.
std::vector<std::uint8_t> map_to_palette(const Canvas& canvas, const std::vector<Dac>& entries, int first,
                                         std::int32_t dither);

// The 768-byte palette with `entries` from index `first`; other entries black.
std::vector<std::uint8_t> palette_bytes(const std::vector<Dac>& entries, int first);

// `count` colours evenly spaced along the ramp, its first key first.
std::vector<Dac> sample_ramp(const Ramp& ramp, int count);

// The canvas mapped onto a palette chosen by hand (indices from 0).
Picture with_palette(const std::string& name, const Canvas& canvas, const std::vector<Dac>& entries,
                     std::int32_t dither);

// Exchanges palette entries a and b of a picture, and the pixels that use them, so that the
// picture looks the same.
void swap_entries(Picture& picture, std::uint8_t a, std::uint8_t b);

// Median cut of the canvas into `count` colours and the mapping onto them, indices from `first`.
Picture quantize(const std::string& name, const Canvas& canvas, int count, int first, std::int32_t dither);

}  // namespace forge::pictures
