// Switching video modes and presenting the frame: all drawing goes to frame_buffer, which reaches
// the screen in one straight copy per frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/display.h"
#include "platform/machine.h"

namespace display {

// Switches to the mode of resolution_choice and fills the geometry from the table. Sets no
// palette (a switch may leave the DAC reset or black), allocates nothing and publishes nothing.
// A mode the adapter lacks ends the program with a message naming the resolution.
void set_video_mode(Display& display, platform::Machine& machine);

// Hands the current geometry to the fillers and the projection; call it after set_video_mode
// whenever polygons follow.
void publish_geometry(Display& display);

// A new block of the current mode's frame bytes as frame_buffer; a refusal ends the program.
void allocate_frame_buffer(Display& display, platform::Machine& machine);

// Copies the frame bytes of frame_buffer to the screen; does not wait for the retrace. In an
// SVGA mode bank 0 is selected afterwards, so that later writes to vga_memory reach the top.
void present_frame(const Display& display, platform::Machine& machine);

// present_frame in halves, for a frame drawn in bands of rows: rows first_row..end_row-1 copied to
// the screen as soon as they are ready (from any thread, for rows apart), then the rest of the
// presentation. Outside mode 0x13 only (presents_in_rows).
bool presents_in_rows(const Display& display);
void present_frame_rows(const Display& display, int first_row, int end_row);
void finish_presenting(platform::Machine& machine);

// For effects that run in mode 0x13 only: 64000 bytes of a 320x200 picture to the screen, then
// the wait for the next retrace.
void present_vga_frame(platform::Machine& machine, const std::uint8_t* picture);

void clear_frame(const Display& display);
// The background buffer under the whole frame.
void copy_background(const Display& display, platform::Machine& machine);

// Returns at the start of the next vertical retrace.
void wait_vertical_retrace(platform::Machine& machine);

}  // namespace display
