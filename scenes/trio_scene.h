// The object trio: objects 2, 3 and 4 one after the other over the fond2.scf background, textured
// with map.scf and lit through the banded light map, handed over by fades to white; then the
// gfx2.scf page, during which the skull scene's two maps are loaded.
#pragma once

#include "startup/demo.h"

namespace scenes {

// Runs right after the bump scene (the runner calls the two as one step of its order). Expects the
// blocks the pair scene's preparation left (its last three, the bump scene's picture and buffers,
// are released first), texture = map.scf's pixels with its colours in base_colours, and the banded
// light map in the spare slot. Leaves the screen black in 640x480, the radial light map back in
// light_map, and skullmap.scf and eyemap.scf as the two newest blocks, held in
// demo.scenes.skull_pictures.
void trio_scene(startup::Demo& demo);

}  // namespace scenes
