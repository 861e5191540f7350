// SDL's keys as the PC keyboard's set-1 make codes, with the character the BIOS buffer gets.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace platform {

struct KeyCodes {
  std::uint8_t make = 0;  // 0: a key the PC keyboard of the time did not have
  std::uint8_t ascii = 0;
};

KeyCodes set1_codes(SDL_Scancode key);

}  // namespace platform
