// The display's own uses of pictures: full-screen pages, textures, and pictures taken as the frame.
#pragma once

#include <string_view>

#include "display/display.h"
#include "platform/machine.h"

namespace display {

// Puts a 640x480 picture on the screen whatever the chosen resolution: the screen is left in
// 640x480 with the picture on it and geometry describing 640x480, the picture's palette in
// target_palette (the DAC is not written, so callers fade it in), the picture released, and
// resolution_choice and frame_buffer as they were. Callers later set their own mode.
void show_picture(Display& display, platform::Machine& machine, std::string_view name);

// Loads a 512x512 picture, copies its first 16 colours into base_colours and makes its pixels
// current_texture. The picture stays loaded.
void load_texture(Display& display, platform::Machine& machine, std::string_view name);

// Loads a 322x202 picture and makes its pixels frame_buffer. The picture stays loaded.
void load_as_frame(Display& display, platform::Machine& machine, std::string_view name);

}  // namespace display
