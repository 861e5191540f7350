/*
 * Turns a 512x512 picture into a frame-sized backdrop whose 16 colours share the palette with the
 * scene drawn over it. load_background shifts the pixels once, in place, so build_background can
 * run again from the kept picture after a mode change. The blocks stack up as picture, frame
 * buffer, background buffer, and releases go by that order. The geometry must already describe the
 * current mode, because both buffer sizes come from it.
 */
#include "display/backgrounds.h"

#include <algorithm>

#include "display/colorix.h"
#include "display/palette_ops.h"
#include "display/picture_loading.h"
#include "display/video.h"
#include "engine/fillers.h"

namespace display {

namespace {

constexpr std::uint32_t background_pixels = 512 * 512;

engine::FillVertex corner(int x, int y, int column, int row) {
  engine::FillVertex v;
  v.row = static_cast<std::int16_t>(y);
  v.column = static_cast<std::int16_t>(x);
  v.first_u = static_cast<std::int16_t>(column);
  v.first_v = static_cast<std::int16_t>(row);
  return v;
}

}  // namespace

void load_background(Display& display, platform::Machine& machine, std::string_view name) {
  const ColorixPicture picture = load_picture(machine, name, 512, 512);
  display.background_picture = picture.file;
  std::uint8_t* pixels = display.background_picture + colorix_pixels_offset;
  // Pixel 3 becomes 243. Only indices 0..15 fit: 16 would wrap round to 0.
  for (std::uint32_t i = 0; i < background_pixels; ++i) pixels[i] = static_cast<std::uint8_t>(pixels[i] + background_colour_base);
  // The frame buffer goes below the background buffer, the order in which free_background and
  // switch_resolution release them.
  allocate_frame_buffer(display, machine);
  build_background(display, machine);
}

void build_background(Display& display, platform::Machine& machine) {
  const std::uint32_t bytes = display.geometry.frame_bytes();
  display.background_buffer = machine.alloc_required(bytes, "background_buffer");
  const int w = display.geometry.width, h = display.geometry.height;
  const engine::FillTarget target{display.background_buffer, display.geometry.width, display.geometry.height,
                                  (w - 1) * 65536};
  const std::uint8_t* texture = display.background_picture + colorix_pixels_offset;
  // Picture coordinates run to 510, not 511: the stretch never reaches the last row and column.
  engine::fill_textured(target, texture, corner(0, 0, 0, 0), corner(0, h - 1, 0, 510), corner(w - 1, 0, 510, 0));
  // Shares the diagonal from bottom left to top right, with the same picture coordinates, so the
  // two halves meet.
  engine::fill_textured(target, texture, corner(0, h - 1, 0, 510), corner(w - 1, 0, 510, 0),
                        corner(w - 1, h - 1, 510, 510));
  display.background_present = true;
}

void insert_background_colours(Display& display, platform::Machine& machine) {
  // Reading the DAC first keeps entries 0..239 as they are; the copy replaces only the 48 bytes
  // from byte 720.
  read_palette(machine, display.target_palette);
  std::copy_n(display.background_picture + colorix_palette_offset, 48,
              display.target_palette.begin() + background_colour_base * 3);
  write_palette(machine, display.target_palette);
  read_palette(machine, display.target_palette);
}

void free_background(Display& display, platform::Machine& machine) {
  machine.free_last_block();
  machine.free_last_block();
  display.background_buffer = nullptr;
  display.frame_buffer = nullptr;
  display.background_present = false;
}

}  // namespace display
