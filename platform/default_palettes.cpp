#include "platform/default_palettes.h"

#include <algorithm>

namespace platform {
namespace {

constexpr int two_thirds = 42;  // of the 6-bit range 0..63
constexpr int one_third = 21;

void set_entry(DacPalette& palette, int entry, int red, int green, int blue) {
  palette[entry * 3 + 0] = static_cast<std::uint8_t>(red);
  palette[entry * 3 + 1] = static_cast<std::uint8_t>(green);
  palette[entry * 3 + 2] = static_cast<std::uint8_t>(blue);
}

// The ramp is brighter in its upper half so that its steps look even.
constexpr std::uint8_t grey_ramp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five levels a channel takes around each hue ring, from off to full, ring by ring: full,
// medium and low saturation at brightness 63, then the same at 28 and at 16.
constexpr std::uint8_t ring_levels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// How far up (0..4) the red channel is at step 0..23 of a ring that runs blue, magenta, red,
// yellow, green, cyan and back: rising for 4 steps, full for 8, falling for 4, off for 8.
// Green follows red 8 steps later and blue 16 steps later.
constexpr int red_step(int step) {
  if (step < 4) return step;
  if (step < 12) return 4;
  if (step < 16) return 16 - step;
  return 0;
}

}  // namespace

DacPalette text_mode_palette() {
  DacPalette palette{};
  for (int entry = 0; entry < 64; ++entry) {
    auto level = [entry](int strong_bit, int weak_bit) {
      return ((entry >> strong_bit) & 1) * two_thirds + ((entry >> weak_bit) & 1) * one_third;
    };
    set_entry(palette, entry, level(2, 5), level(1, 4), level(0, 3));
  }
  return palette;
}

DacPalette vga_mode_13_palette() {
  DacPalette palette{};
  const DacPalette ega = text_mode_palette();
  for (int colour = 0; colour < 16; ++colour) {
    const int from = text_colour_dac_entries[colour] * 3;
    set_entry(palette, colour, ega[from], ega[from + 1], ega[from + 2]);
  }
  for (int step = 0; step < 16; ++step) {
    set_entry(palette, 16 + step, grey_ramp[step], grey_ramp[step], grey_ramp[step]);
  }
  for (int ring = 0; ring < 9; ++ring) {
    const std::uint8_t* levels = ring_levels[ring];
    for (int step = 0; step < 24; ++step) {
      set_entry(palette, 32 + ring * 24 + step, levels[red_step(step)], levels[red_step((step + 16) % 24)],
                levels[red_step((step + 8) % 24)]);
    }
  }
  return palette;
}

void default_text_palette(std::uint8_t* dac768) {
  const DacPalette palette = text_mode_palette();
  std::copy(palette.begin(), palette.end(), dac768);
}

}  // namespace platform
