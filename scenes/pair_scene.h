// The first 3D scene: object 0 alone, then objects 0 and 1, lit by the radial light maps as their
// textures; then the gfx1.scf page, and the preparation of everything the bump and trio scenes
// need, music 2 included.
#pragma once

#include <string_view>

#include "startup/demo.h"

namespace scenes {

inline constexpr std::string_view pair_scene_name = "pair_scene";
inline constexpr std::string_view second_music = "morceau2.mxm";
inline constexpr std::string_view trio_texture = "map.scf";
inline constexpr std::string_view bump_picture = "gfx1b.scx";

// Starts from what the title left: music 1 playing, the chosen mode with a black frame_buffer of
// its own as the newest block. Returns in 320x200 with the fire palette set, music 2 playing,
// map.scf as the texture with its bump maps, the light path built and the bump picture loaded
// as frame_buffer. Escape ends the program from any frame or page step.
void pair_scene(startup::Demo& demo);

}  // namespace scenes
