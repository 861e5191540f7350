#include "scenes/fire_palette.h"

#include <algorithm>

namespace scenes {

namespace {

void put_entry(std::uint8_t* palette, std::uint32_t e, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  // Every component is a 6-bit DAC value; the upper ramp overshoots 63 near white.
  palette[3 * e + 0] = static_cast<std::uint8_t>(std::min(red, 63u));
  palette[3 * e + 1] = static_cast<std::uint8_t>(std::min(green, 63u));
  palette[3 * e + 2] = static_cast<std::uint8_t>(std::min(blue, 63u));
}

}  // namespace

void build_fire_palette(std::uint8_t* palette) {
  // Each entry comes from its own index e; 3e - 125 is positive for every e from 64 on.
  for (std::uint32_t e = 0; e < 64; ++e) put_entry(palette, e, e, e >> 1, e >> 2);
  for (std::uint32_t e = 64; e < 128; ++e) put_entry(palette, e, 63, (e + 1) >> 1, (3 * e - 125) >> 2);
  for (std::uint32_t e = 128; e < fire_palette_entries; ++e) put_entry(palette, e, 0, 0, 0);
}

}  // namespace scenes
