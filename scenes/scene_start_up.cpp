#include "scenes/scene_start_up.h"

#include "engine/map_builders.h"
#include "engine/math_tables.h"

namespace scenes {

void scene_start_up(startup::Demo& demo) {
  platform::Machine& m = demo.machine;
  m.dos_print("    \xFE initialasing the demo... please wait...\n\r$");
  // Blocks come zero-filled, so a phase that reads a word no generator wrote reads 0, not garbage.
  demo.path_table = m.alloc_required(path_table_bytes_held, "path_table");
  demo.engine.maps.light_map = m.alloc_required(engine::map_bytes, "radial_light_map");
  demo.engine.maps.second_texture = m.alloc_required(engine::map_bytes, "radial_light_map_high");
  engine::build_radial_light_maps(demo.engine);
  demo.engine.cos_table = engine::build_cos_table();
}

}  // namespace scenes
