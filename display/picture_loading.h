// Loading pictures for a use of a known size. A picture is outside data: a file shorter than its
// use would otherwise be read past the end of its block, so such a file ends the program instead.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/colorix.h"
#include "platform/machine.h"

namespace display {

// The sizes the program's picture uses take.
inline constexpr std::uint16_t menu_picture_width = 320, menu_picture_height = 200;
inline constexpr std::uint16_t page_picture_width = 640, page_picture_height = 480;
inline constexpr std::uint16_t map_picture_width = 512, map_picture_height = 512;
inline constexpr std::uint16_t effect_picture_width = 322, effect_picture_height = 202;

// Takes an already loaded file as a picture of width x height pixels. When the file holds fewer
// bytes than that, ends the program (exit code 1) with a line naming the file and what it lacks.
ColorixPicture as_picture(platform::Machine& machine, std::string_view name, const platform::LoadedFile& file,
                          std::uint16_t width, std::uint16_t height);

// load_file, then as_picture. The picture is the newest block on the allocation stack.
ColorixPicture load_picture(platform::Machine& machine, std::string_view name, std::uint16_t width,
                            std::uint16_t height);

}  // namespace display
