#include "scenes/bump_lighting.h"

#include <algorithm>

#include "engine/math_tables.h"
#include "platform/integer.h"

namespace scenes {

namespace {

// A light reaches the pixels whose slope-shifted distance lies in -62..63 on both axes; one step
// of distance is four texels of the light map, whose middle (256, 256) is distance 0.
constexpr int reach_low = -62;
constexpr int reach_high = 63;
constexpr int texels_per_step = 4;
constexpr int map_middle = 256;

constexpr bool in_reach(int d) { return d >= reach_low && d <= reach_high; }

std::uint8_t picture_pixel(const std::uint8_t* picture, int c, int r) { return picture[r * bump_picture_width + c]; }

// A difference of two heights modulo 256, read as a signed byte.
std::int16_t slope(std::uint8_t a, std::uint8_t b) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(a - b)); }

enum class Combine { replace, keep_brighter };

// The picture is shown turned by half a turn: screen pixel (X, Y) lies over picture pixel
// (320 - X, 200 - Y), so the border is never shown. The vertical slope shifts the horizontal
// distance and the horizontal slope the vertical one.
template <Combine combine>
void light(const BumpSurface& surface, std::int16_t x, std::int16_t y) {
  for (int row = 0; row < bump_screen_height; ++row) {
    const std::uint8_t* normal = surface.normals + 4 * ((bump_screen_height - row) * bump_picture_width + bump_screen_width);
    std::uint8_t* out = surface.screen + row * bump_screen_width;
    const int row_distance = row + 1 - y;
    for (int column = 0; column < bump_screen_width; ++column, normal -= 4) {
      const int u = column + 1 - x + platform::load_s16(normal);
      const int v = row_distance + platform::load_s16(normal + 2);
      if (!in_reach(u) || !in_reach(v)) {
        if constexpr (combine == Combine::replace) out[column] = 0;
        continue;
      }
      const std::uint8_t value =
          surface.light_map[(texels_per_step * v + map_middle) * engine::map_side + texels_per_step * u + map_middle];
      if (combine == Combine::replace || value >= out[column]) out[column] = value;
    }
  }
}

}  // namespace

void build_bump_normals(const std::uint8_t* picture, std::uint8_t* normals) {
  for (int r = 1; r <= bump_screen_height; ++r)
    for (int c = 1; c <= bump_screen_width; ++c) {
      std::uint8_t* entry = normals + 4 * (r * bump_picture_width + c);
      platform::store_u16(entry, static_cast<std::uint16_t>(slope(picture_pixel(picture, c, r - 1), picture_pixel(picture, c, r + 1))));
      platform::store_u16(entry + 2, static_cast<std::uint16_t>(slope(picture_pixel(picture, c - 1, r), picture_pixel(picture, c + 1, r))));
    }
}

void light_first(const BumpSurface& surface, std::int16_t x, std::int16_t y) { light<Combine::replace>(surface, x, y); }

void light_more(const BumpSurface& surface, std::int16_t x, std::int16_t y) { light<Combine::keep_brighter>(surface, x, y); }

void light_trail_fade(std::uint8_t* screen) {
  constexpr int trail_step = 8;
  std::transform(screen, screen + bump_screen_pixels, screen,
                 [](std::uint8_t p) { return static_cast<std::uint8_t>(std::max(p - trail_step, 0)); });
}

}  // namespace scenes
