// The skull and eyes: twenty phases over the fond1.scf background in render mode 4. Objects 5 and
// 6 (eyes shrunk to a quarter) alone and together, then the skull (object 7, textured with
// skullmap.scf), then the skull between objects 8 and 9 (eyes shrunk to a seventh and turned half
// a turn), all on the two tables of the skull path, ending in a fade to black.
#pragma once

#include "startup/demo.h"

namespace scenes {

// Expects the state the trio scene leaves: skullmap.scf and eyemap.scf (its pixels already moved to
// colours 8..15) in demo.scenes.skull_pictures as the newest blocks, the banded light map in the
// spare slot. Leaves the screen black in the chosen mode with fond1.scf, frame_buffer and
// background_buffer as the newest blocks, the background present and the banded map in light_map.
// Objects 5, 6, 8 and 9 stay scaled for the rest of the run.
void skull_scene(startup::Demo& demo);

}  // namespace scenes
