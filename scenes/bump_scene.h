// The 2D interlude: the bump picture lit as a relief by up to three moving lights, in 320x200 and
// the fire palette, all prepared by the pair scene.
#pragma once

#include <string_view>

#include "startup/demo.h"

namespace scenes {

inline constexpr std::string_view bump_scene_name = "bump_scene";

// 3510 ticks: circling lights pulsing in and out of black, a white flash, spirals, fading trails,
// then a fade to black. Leaves the pair scene's blocks as they were. Escape ends the program after
// any frame; the display keys are not read here.
void bump_scene(startup::Demo& demo);

}  // namespace scenes
