#include "display/palette_ops.h"

#include <algorithm>

namespace display {

namespace {

template <class Formula>
void fade(Display& display, platform::Machine& machine, Formula component) {
  const int level = display.fade_level;
  for (std::size_t i = 0; i < palette_bytes; ++i)
    display.work_palette[i] = static_cast<std::uint8_t>(component(display.target_palette[i], level));
  write_palette(machine, display.work_palette);
}

struct Rgb {
  std::uint8_t red, green, blue;
};

Rgb gradient_entry(int entry) {
  if (entry <= 127) {
    // Red and green drop by one after each even entry on the way down from 127; blue holds 63 down
    // to entry 64 and then drops by one per entry, so entry 1 comes out black.
    const auto red_green = static_cast<std::uint8_t>(63 - (127 - entry) / 2);
    const auto blue = static_cast<std::uint8_t>(entry >= 64 ? 63 : entry - 1);
    return {red_green, red_green, blue};
  }
  // Above 127 both ramps climb one step per entry and end on full red (191) and on white (255).
  if (entry <= 191) return {static_cast<std::uint8_t>(entry - 128), 0, 0};
  const auto rising = static_cast<std::uint8_t>(entry - 192);
  return {63, rising, rising};
}

}  // namespace

void read_palette(platform::Machine& machine, Palette& destination) {
  machine.dac_read(0, destination.data(), palette_entries);
}

void write_palette(platform::Machine& machine, const Palette& source) {
  machine.dac_write(0, source.data(), palette_entries);
}

void fade_down(Display& display, platform::Machine& machine) {
  fade(display, machine, [](int t, int level) { return std::max(t - level, 0); });
}

void brighten(Display& display, platform::Machine& machine) {
  fade(display, machine, [](int t, int level) { return std::min(t + level, int{dac_max}); });
}

void fade_in(Display& display, platform::Machine& machine) {
  fade(display, machine, [](int t, int level) { return std::min(level, t); });
}

void fade_from_white(Display& display, platform::Machine& machine) {
  fade(display, machine, [](int t, int level) { return std::max(level, t); });
}

void build_colour_bands(Display& display) {
  constexpr std::size_t band_bytes = 16 * 3;
  constexpr int bands = 15;
  Palette& colours = display.base_colours;
  // Band 0 overwrites the base itself, so it comes last: every other band still reads the base.
  for (int band = bands - 1; band >= 0; --band) {
    const int shift = 5 * band - 26;
    std::uint8_t* out = colours.data() + static_cast<std::size_t>(band) * band_bytes;
    for (std::size_t i = 0; i < band_bytes; ++i)
      out[i] = static_cast<std::uint8_t>(std::clamp(colours[i] + shift, 0, int{dac_max}));
  }
}

void gradient_palette(platform::Machine& machine) {
  constexpr int first = 1;
  std::array<std::uint8_t, (palette_entries - first) * 3> entries{};
  for (int entry = first; entry < static_cast<int>(palette_entries); ++entry) {
    const Rgb rgb = gradient_entry(entry);
    std::uint8_t* out = entries.data() + static_cast<std::size_t>(entry - first) * 3;
    out[0] = rgb.red;
    out[1] = rgb.green;
    out[2] = rgb.blue;
  }
  machine.dac_write(first, entries.data(), palette_entries - first);
}

}  // namespace display
