// The black-orange-white palette of the bump-lit picture, whose lighting produces values 0..127.
#pragma once

#include <cstdint>

namespace scenes {

inline constexpr std::uint32_t palette_bytes = 768;
// Entries 0..254 are written; entry 255 keeps whatever the palette held, so a caller sending the
// palette to the display sends only these entries.
inline constexpr std::uint32_t fire_palette_entries = 255;

// Fills entries 0..254 of a 768-byte palette (red, green, blue, each 0..63): 0..63 from black to
// (63, 31, 15), 64..127 from (63, 32, 16) to white, 128..254 black.
void build_fire_palette(std::uint8_t* palette);

}  // namespace scenes
