// Backgrounds: a 512x512 picture stretched once to the screen and copied under every frame.
#pragma once

#include <string_view>

#include "display/display.h"
#include "platform/machine.h"

namespace display {

inline constexpr int background_colour_base = 240;  // the picture's 16 colours move to 240..255

// Loads the picture, moves its colours to 240..255, allocates frame_buffer for the current mode
// and builds the background.
void load_background(Display& display, platform::Machine& machine, std::string_view name);
// Allocates background_buffer and stretches the picture over it: two textured triangles whose
// corners map the screen's corners to picture columns and rows 0 and 510.
void build_background(Display& display, platform::Machine& machine);
// The picture's 16 colours into the DAC's entries 240..255; target_palette then holds the DAC.
void insert_background_colours(Display& display, platform::Machine& machine);
// Releases background_buffer, then frame_buffer; the picture is its scene's to release.
void free_background(Display& display, platform::Machine& machine);

}  // namespace display
