// How a 3D scene draws: the engine renders into the display's frame buffer with the display's
// geometry, and the display ends each frame (present, retrace, hot keys).
#pragma once

#include "engine/render.h"
#include "startup/demo.h"

namespace scenes {

// Hands the display's current geometry and frame buffer to the engine; call after every mode
// switch and frame-buffer change a scene makes itself.
void link_engine_to_display(startup::Demo& demo);

// render_frame with the display's frame end. A resolution key pressed during the frame takes
// effect from the next one: the engine is linked to the new frame buffer before this returns.
void render_3d_frame(startup::Demo& demo);
// The same on a frame that starts as the display's background buffer, as copy_background would
// make it: the engine makes the copy, band by band on a frame drawn in parts.
void render_3d_frame_on_background(startup::Demo& demo);

}  // namespace scenes
