/*
 * Runs the map computations on the engine's own map slots. The bump maps alone take new arena
 * blocks, and their slots are set once both are filled.
 */
#include "engine/map_builders.h"

namespace engine {

void build_radial_light_maps(Engine& engine) {
  build_radial_light_maps(engine.maps.light_map, engine.maps.second_texture);
}

void build_banded_light_map(Engine& engine) { build_banded_light_map(engine.maps.spare_light_map); }

void build_bump_maps(Engine& engine, platform::Machine& machine, const std::uint8_t* base_colours) {
  std::uint8_t* column_map = machine.alloc_required(map_bytes, "bump_column_map");
  std::uint8_t* row_map = machine.alloc_required(map_bytes, "bump_row_map");
  // Allocated last, so that free_last_block below releases this scratch block and not a map that
  // stays.
  std::uint8_t* height = machine.alloc_required(height_map_bytes, "height_map");
  compute_bump_maps(engine.maps.texture, base_colours, height, column_map, row_map);
  machine.free_last_block();
  engine.maps.bump_column_map = column_map;
  engine.maps.bump_row_map = row_map;
  build_bump_texels(engine);
}

}  // namespace engine
