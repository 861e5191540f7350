// The last 3D scene: two machine parts on black, lit from their own surface picture, joined for a
// while by four turning stars; flashes mark the changes, and the scene ends the music.
#pragma once

#include "startup/demo.h"

namespace scenes {

void surface_scene(startup::Demo& demo);

}  // namespace scenes
