#include "platform/sdl/scan_codes.h"

namespace platform {

KeyCodes set1_codes(SDL_Scancode key) {
  // Letters: set 1 numbers them along the keyboard's rows, not alphabetically.
  static constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
    const int i = key - SDL_SCANCODE_A;
    return {letters[i], static_cast<std::uint8_t>('a' + i)};
  }
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) {
    const int i = key - SDL_SCANCODE_1;  // 1..9 then 0
    return {static_cast<std::uint8_t>(0x02 + i), static_cast<std::uint8_t>(i == 9 ? '0' : '1' + i)};
  }
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10)
    return {static_cast<std::uint8_t>(0x3B + (key - SDL_SCANCODE_F1)), 0};
  switch (key) {
    case SDL_SCANCODE_ESCAPE: return {0x01, 0x1B};
    case SDL_SCANCODE_MINUS: return {0x0C, '-'};
    case SDL_SCANCODE_EQUALS: return {0x0D, '='};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, 0x08};
    case SDL_SCANCODE_TAB: return {0x0F, 0x09};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, '['};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, ']'};
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return {0x1C, 0x0D};
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return {0x1D, 0};
    case SDL_SCANCODE_SEMICOLON: return {0x27, ';'};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, '\''};
    case SDL_SCANCODE_GRAVE: return {0x29, '`'};
    case SDL_SCANCODE_LSHIFT: return {0x2A, 0};
    case SDL_SCANCODE_BACKSLASH: return {0x2B, '\\'};
    case SDL_SCANCODE_COMMA: return {0x33, ','};
    case SDL_SCANCODE_PERIOD: return {0x34, '.'};
    case SDL_SCANCODE_SLASH: return {0x35, '/'};
    case SDL_SCANCODE_RSHIFT: return {0x36, 0};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, '*'};
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return {0x38, 0};
    case SDL_SCANCODE_SPACE: return {0x39, ' '};
    case SDL_SCANCODE_CAPSLOCK: return {0x3A, 0};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, 0};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46, 0};
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return {0x47, 0};
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return {0x48, 0};
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return {0x49, 0};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, '-'};
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return {0x4B, 0};
    case SDL_SCANCODE_KP_5: return {0x4C, 0};
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return {0x4D, 0};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, '+'};
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return {0x4F, 0};
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return {0x50, 0};
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return {0x51, 0};
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return {0x52, 0};
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return {0x53, 0};
    case SDL_SCANCODE_F11: return {0x57, 0};
    case SDL_SCANCODE_F12: return {0x58, 0};
    default: return {};
  }
}

}  // namespace platform
