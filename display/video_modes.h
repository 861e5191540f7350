// The five resolutions the start menu offers and the geometry the renderers need of the current one.
#pragma once

#include <array>
#include <cstdint>

namespace display {

struct VideoMode {
  bool through_bios;      // mode 0x13 is set by the video BIOS, the others through VESA
  std::uint16_t mode;     // BIOS mode or VESA mode number
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t centre_x;
  std::uint16_t centre_y;
  std::int32_t scale_x;   // 8.8: virtual 320-wide screen to the mode's width; 0 where unused
  std::int32_t scale_y;   // 8.8: virtual 200-high screen to the mode's height
};

// Choices 1 to 5 of the start menu. 639 (not 640) for 800 wide and 982 (not 983) for 768 high
// are the factors the projection has always used; changing them would move every object.
inline constexpr std::array<VideoMode, 5> video_mode_table{{
    {true, 0x13, 320, 200, 160, 100, 0, 0},
    {false, 0x101, 640, 480, 320, 240, 512, 614},
    {false, 0x103, 800, 600, 400, 300, 639, 768},
    {false, 0x105, 1024, 768, 512, 384, 819, 982},
    {false, 0x107, 1280, 1024, 640, 512, 1024, 1310},
}};

// Any choice of 1 or less is 320x200. The menu and the hot keys give 1 to 5 only; a larger value
// takes the largest mode rather than reading past the table.
constexpr int effective_choice(int resolution_choice) {
  if (resolution_choice <= 1) return 1;
  return resolution_choice >= static_cast<int>(video_mode_table.size()) ? static_cast<int>(video_mode_table.size())
                                                                        : resolution_choice;
}

constexpr const VideoMode& video_mode_for(int resolution_choice) {
  return video_mode_table[static_cast<std::size_t>(effective_choice(resolution_choice) - 1)];
}

// The current mode as set_video_mode leaves it.
struct ScreenGeometry {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t frame_words = 0;  // frame bytes / 4
  std::int32_t right_bound = 0;   // 16.16: (width - 1) << 16
  std::uint16_t centre_x = 0;
  std::uint16_t centre_y = 0;
  std::int32_t scale_x = 0;       // 8.8; mode 0x13 leaves the previous mode's values, unused there
  std::int32_t scale_y = 0;       // 8.8
  bool vga_mode_active = false;   // mode 0x13: presentation goes to vga_memory, no scaling

  std::uint32_t frame_bytes() const { return frame_words * 4; }
};

}  // namespace display
