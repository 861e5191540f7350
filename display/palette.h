// Palettes as the DAC holds them: 256 entries of red, green, blue, each 0..63.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace display {

inline constexpr std::size_t palette_entries = 256;
inline constexpr std::size_t palette_bytes = palette_entries * 3;

using Palette = std::array<std::uint8_t, palette_bytes>;

inline constexpr std::uint8_t dac_max = 63;

}  // namespace display
