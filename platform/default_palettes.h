// The DAC palettes the video BIOS loads on a mode set, as 256 entries of 6-bit red, green, blue.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using DacPalette = std::array<std::uint8_t, 256 * 3>;

// The attribute controller's default palette registers: the DAC entry each of the 16 text
// colours shows. Colour 6 is brown, not dark yellow, hence 20.
inline constexpr std::array<std::uint8_t, 16> text_colour_dac_entries = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Mode 3: the 64 colours of the EGA layout in entries 0 to 63 (bits 0 to 2 add 2/3 of blue,
// green, red; bits 3 to 5 add 1/3), the other entries black.
DacPalette text_mode_palette();

// Mode 0x13: the 16 text colours, a 16-step grey ramp, then nine rings of 24 hues (three
// saturations at each of three brightnesses), and 8 black entries.
DacPalette vga_mode_13_palette();

// The text mode palette written into a 768-byte DAC image, for callers that keep their own.
void default_text_palette(std::uint8_t* dac768);

}  // namespace platform
