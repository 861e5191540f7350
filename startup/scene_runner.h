// The demo's main line: start-up work, the start menu, the scenes in their order, and shutdown.
#pragma once

#include "startup/demo.h"

namespace startup {

inline constexpr const char* closing_message =
    "\"Zephyra\" a demo made by Cold Harbor for the Q7 party (1996)\n\r$";

[[noreturn]] void run_scenes(Demo& demo);
// Ends the program in order from any point: music off, text mode, the closing message, the
// system timer back, exit code 0.
[[noreturn]] void shutdown(Demo& demo);

}  // namespace startup
