/*
 * Loads pictures of fixed sizes and points the display straight into the loaded file instead of
 * copying pixels. show_picture borrows frame_buffer only while presenting, whereas the pointers
 * set by load_texture and load_as_frame last no longer than the picture's block.
 */
#include "display/pictures.h"

#include <algorithm>

#include "display/picture_loading.h"
#include "display/video.h"

namespace display {

namespace {

inline constexpr int page_resolution_choice = 2;  // 640x480
inline constexpr std::size_t texture_colour_bytes = 16 * 3;

}  // namespace

void show_picture(Display& display, platform::Machine& machine, std::string_view name) {
  const int kept_choice = display.resolution_choice;
  std::uint8_t* const kept_frame = display.frame_buffer;

  // Loading comes before the mode switch, so a file that is too short ends the program with the
  // old mode still set.
  const ColorixPicture picture = load_picture(machine, name, page_picture_width, page_picture_height);
  display.resolution_choice = page_resolution_choice;
  set_video_mode(display, machine);
  std::copy_n(picture.palette(), palette_bytes, display.target_palette.begin());
  display.frame_buffer = picture.pixels();
  present_frame(display, machine);
  // Released only after the frame is copied out, since frame_buffer points into this block until
  // it is restored below.
  machine.free_last_block();

  display.resolution_choice = kept_choice;
  display.frame_buffer = kept_frame;
  // The picture stays on the screen; nothing presents through the window until the next mode.
  machine.close_video_window();
  display.video_window = nullptr;
}

void load_texture(Display& display, platform::Machine& machine, std::string_view name) {
  const ColorixPicture picture = load_picture(machine, name, map_picture_width, map_picture_height);
  std::copy_n(picture.palette(), texture_colour_bytes, display.base_colours.begin());
  display.current_texture = picture.pixels();
}

void load_as_frame(Display& display, platform::Machine& machine, std::string_view name) {
  display.frame_buffer =
      load_picture(machine, name, effect_picture_width, effect_picture_height).pixels();
}

}  // namespace display
