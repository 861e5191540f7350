#include "platform/text_screen.h"

#include <cstring>

namespace platform {

void default_text_palette(std::uint8_t* dac) {
  std::memset(dac, 0, 768);
  for (int i = 0; i < 64; ++i) {
    dac[i * 3 + 0] = static_cast<std::uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    dac[i * 3 + 1] = static_cast<std::uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    dac[i * 3 + 2] = static_cast<std::uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
}

void draw_graphics_char(std::uint8_t*, int, int, int, int, std::uint8_t, std::uint8_t) {}

const char* cp437_to_utf8(std::uint8_t c) {
  static char ascii[128][2];
  if (c == 0xFE) return "\u25A0";
  if (c >= 0x20 && c < 0x7F) {
    ascii[c][0] = static_cast<char>(c);
    ascii[c][1] = 0;
    return ascii[c];
  }
  return "?";
}

}  // namespace platform
