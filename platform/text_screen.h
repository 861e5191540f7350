// Placeholder text screen until the real one lands: keeps nothing, draws nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class TextScreen {
 public:
  void clear() {}
  void put(std::uint8_t) {}
  void set_cursor(int, int) {}
  // 640x400 picture of DAC entries.
  void render(std::vector<std::uint8_t>& pixels) const { pixels.assign(640 * 400, 0); }
};

// The BIOS's text-mode DAC: the 64-entry EGA layout the 16 attributes index.
void default_text_palette(std::uint8_t* dac768);

// 8x8 teletype into a graphics frame.
void draw_graphics_char(std::uint8_t* frame, int width, int height, int row, int column, std::uint8_t c,
                        std::uint8_t colour);

// One code page 437 byte as UTF-8.
const char* cp437_to_utf8(std::uint8_t c);

}  // namespace platform
