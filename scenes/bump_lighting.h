// A still picture lit as a relief by point lights, all in 2D at 320x200: the picture's bytes are
// heights, their differences to the neighbours a slope per pixel, and a light a disc read from the
// radial light map that each pixel looks up at its own distance from the light, shifted by its
// slope.
#pragma once

#include <cstdint>

namespace scenes {

// The bump picture is the 320x200 image with a border of one pixel on every side.
inline constexpr int bump_picture_width = 322;
inline constexpr int bump_picture_height = 202;
inline constexpr std::uint32_t bump_picture_pixels = bump_picture_width * bump_picture_height;
// Two signed 16-bit words per picture pixel: the vertical slope, then the horizontal one.
inline constexpr std::uint32_t bump_normals_bytes = 4 * bump_picture_pixels;
inline constexpr int bump_screen_width = 320;
inline constexpr int bump_screen_height = 200;
inline constexpr std::uint32_t bump_screen_pixels = bump_screen_width * bump_screen_height;
// The output buffer is allocated one picture's size; only its first 64000 bytes are shown.
inline constexpr std::uint32_t bump_screen_bytes = bump_picture_pixels;

// What the lights work on: the slopes, the falloff (the 512x512 radial light map, values 0..127)
// and the 320x200 output.
struct BumpSurface {
  const std::uint8_t* normals = nullptr;
  const std::uint8_t* light_map = nullptr;
  std::uint8_t* screen = nullptr;
};

// For every interior pixel (columns 1..320, rows 1..200): word 0 = the pixel above minus the one
// below, word 1 = the pixel to the left minus the one to the right, each difference taken modulo
// 256 as a signed byte. The border entries are left as they are: no light reads them.
void build_bump_normals(const std::uint8_t* picture, std::uint8_t* normals);

// Lights the whole screen from one light at (x, y); pixels outside its reach become 0.
void light_first(const BumpSurface& surface, std::int16_t x, std::int16_t y);
// One more light: a pixel takes the new light's value where it is at least as bright.
void light_more(const BumpSurface& surface, std::int16_t x, std::int16_t y);
// Trails: every screen pixel darkens by 8, not below 0.
void light_trail_fade(std::uint8_t* screen);

}  // namespace scenes
