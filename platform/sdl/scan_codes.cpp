#include "platform/sdl/scan_codes.h"

namespace platform {

// SDL numbers its scancodes by the keys' USB usages.
KeyCodes set1_codes(SDL_Scancode key) { return set1_codes_of_usage(static_cast<int>(key)); }

}  // namespace platform
