/*
 * Sets the screen mode, derives the geometry from it and moves finished frames to the screen.
 * set_video_mode has to run first: buffer sizes, copy lengths and the choice of output path all
 * follow from the geometry it fills in. Mode 0x13 frames go to VGA memory, the others through
 * video_window. A windowed frame can be sent whole with present_frame, or in row ranges with
 * present_frame_rows and then finish_presenting.
 */
#include "display/video.h"

#include <cstring>
#include <string>

namespace display {

namespace {

inline constexpr std::uint32_t vga_frame_bytes = 320 * 200;

void take_geometry(ScreenGeometry& geometry, const VideoMode& mode) {
  geometry.width = mode.width;
  geometry.height = mode.height;
  // Counts groups of four pixels: 640x480 gives 307200 / 4 = 76800.
  geometry.frame_words = static_cast<std::uint32_t>(mode.width) * mode.height / 4;
  // The last column in 16.16 fixed point: a width of 320 gives 319 * 65536 = 20905984.
  geometry.right_bound = static_cast<std::int32_t>((mode.width - 1) << 16);
  geometry.centre_x = mode.centre_x;
  geometry.centre_y = mode.centre_y;
  // Mode 0x13 projects without scaling, so the factors stay whatever the previous mode left.
  if (!mode.through_bios) {
    geometry.scale_x = mode.scale_x;
    geometry.scale_y = mode.scale_y;
  }
  geometry.vga_mode_active = mode.through_bios;
}

[[noreturn]] void missing_mode(platform::Machine& machine, const VideoMode& mode) {
  machine.fatal_error("    \xFE The display offers no " + std::to_string(mode.width) + "x" +
                      std::to_string(mode.height) + " mode in 256 colours\n\r$");
}

// A whole frame's bytes from one buffer to another; large frames in parts on the machine's lanes.
void copy_frame(const Display& display, platform::Machine& machine, std::uint8_t* to, const std::uint8_t* from) {
  const std::size_t bytes = display.geometry.frame_bytes();
  if (display.geometry.width >= platform::parts_from_width)
    platform::copy_in_parts(machine.part_runner(), to, from, bytes);
  else
    std::memcpy(to, from, bytes);
}

}  // namespace

void set_video_mode(Display& display, platform::Machine& machine) {
  const VideoMode& mode = video_mode_for(display.resolution_choice);
  if (mode.through_bios) {
    machine.bios_set_mode(mode.mode);
    // Only the pointer is dropped here; a caller leaving an SVGA mode closes the window itself, as
    // switch_resolution and show_picture do.
    display.video_window = nullptr;
  } else {
    // The old window goes before the mode changes. It may already be closed, as it is after
    // show_picture.
    machine.close_video_window();
    // Without its mode or its window the first presentation would write through nothing; a clear
    // message is the better end.
    if (!machine.vesa_set_mode(mode.mode)) missing_mode(machine, mode);
    display.video_window = machine.open_video_window();
    if (display.video_window == nullptr) missing_mode(machine, mode);
  }
  // Reached only once the mode is set and, for SVGA, its window is open, so the geometry describes
  // a usable screen.
  take_geometry(display.geometry, mode);
  machine.trace("mode choice=" + std::to_string(effective_choice(display.resolution_choice)) +
                " width=" + std::to_string(mode.width) + " height=" + std::to_string(mode.height));
}

// Copies the geometry by value, and set_video_mode does not call it, so the engine keeps the old
// figures until this runs again after a mode change.
void publish_geometry(Display& display) {
  const ScreenGeometry& g = display.geometry;
  display.published = engine::PublishedGeometry{.width = g.width,
                                                .height = g.height,
                                                .right_bound = g.right_bound,
                                                .centre_x = static_cast<std::int16_t>(g.centre_x),
                                                .centre_y = static_cast<std::int16_t>(g.centre_y),
                                                .scale_x = static_cast<std::uint32_t>(g.scale_x),
                                                .scale_y = static_cast<std::uint32_t>(g.scale_y),
                                                .vga_mode_active = g.vga_mode_active};
}

// Overwrites the pointer without releasing what it pointed to; on a mode change switch_resolution
// frees the old block first.
void allocate_frame_buffer(Display& display, platform::Machine& machine) {
  display.frame_buffer = machine.alloc_required(display.geometry.frame_bytes(), "frame_buffer");
}

void present_frame(const Display& display, platform::Machine& machine) {
  if (display.geometry.vga_mode_active) {
    std::memcpy(machine.vga_memory(), display.frame_buffer, vga_frame_bytes);
    return;
  }
  // One block move through the linear window: the window crosses the 64 KB banks by itself.
  copy_frame(display, machine, display.video_window, display.frame_buffer);
  finish_presenting(machine);
}

// False in mode 0x13, where video_window is nullptr and present_frame_rows must not be called.
bool presents_in_rows(const Display& display) { return !display.geometry.vga_mode_active; }

// end_row is exclusive. At width 640, rows 100 to 200 copy 64000 bytes from offset 64000 in both
// buffers, so separate row ranges touch separate bytes.
void present_frame_rows(const Display& display, int first_row, int end_row) {
  const std::size_t width = static_cast<std::size_t>(display.geometry.width);
  const std::size_t begin = width * static_cast<std::size_t>(first_row);
  std::memcpy(display.video_window + begin, display.frame_buffer + begin,
              width * static_cast<std::size_t>(end_row - first_row));
}

void finish_presenting(platform::Machine& machine) { machine.vesa_set_bank(0); }

// Takes no Display, so mode 0x13 must already be set and the picture must hold 64000 bytes.
// Waiting after the copy holds a caller's loop to at most one picture per retrace.
void present_vga_frame(platform::Machine& machine, const std::uint8_t* picture) {
  std::memcpy(machine.vga_memory(), picture, vga_frame_bytes);
  wait_vertical_retrace(machine);
}

void clear_frame(const Display& display) { std::memset(display.frame_buffer, 0, display.geometry.frame_bytes()); }

// Replaces every pixel of the frame, so it comes before any drawing and makes clear_frame
// unnecessary. The background must have been built for the current geometry.
void copy_background(const Display& display, platform::Machine& machine) {
  copy_frame(display, machine, display.frame_buffer, display.background_buffer);
}

void wait_vertical_retrace(platform::Machine& machine) { machine.wait_retrace_start(); }

}  // namespace display
