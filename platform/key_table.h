// The PC keyboard's keys by physical position: each as its USB usage (which SDL's scancodes are)
// and its browser name (KeyboardEvent.code), with the set-1 make code the keyboard sends and the
// character the BIOS buffer gets. Both real-time hosts read this one table.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct KeyCodes {
  std::uint8_t make = 0;  // 0: a key the PC keyboard of the time did not have
  std::uint8_t ascii = 0;
};

// By USB HID usage (keyboard page), the number SDL_Scancode gives.
KeyCodes set1_codes_of_usage(int usage);
// By KeyboardEvent.code ("KeyA", "Digit1", "NumpadEnter", "ArrowUp", ...).
KeyCodes set1_codes_of_code(std::string_view code);

}  // namespace platform
