// The map builders as the start-up and the scenes call them: into the buffers of the map slots,
// and, for the bump maps, into blocks of the machine's arena.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "platform/machine.h"

namespace engine {

// Fills light_map with the radial light map and second_texture with its high copy.
void build_radial_light_maps(Engine& engine);
// Fills spare_light_map with the banded light map.
void build_banded_light_map(Engine& engine);
// From texture and the picture's base colours (768 bytes, 6-bit triples): allocates the column
// map, then the row map, then the temporary height map; builds; releases the height map. The two
// bump maps stay allocated for the rest of the run. Packs bump_texels from texture and the new maps.
void build_bump_maps(Engine& engine, platform::Machine& machine, const std::uint8_t* base_colours);

}  // namespace engine
