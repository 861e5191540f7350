// SDL's keys as the PC keyboard's set-1 make codes, with the character the BIOS buffer gets.
#pragma once

#include <SDL_scancode.h>

#include "platform/key_table.h"

namespace platform {

KeyCodes set1_codes(SDL_Scancode key);

}  // namespace platform
