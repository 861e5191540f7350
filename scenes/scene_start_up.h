// The scenes' start-up work, before the menu: the buffers that live for the whole run and the
// engine's tables.
#pragma once

#include "startup/demo.h"

namespace scenes {

inline constexpr std::uint32_t path_table_bytes_held = 100000;

void scene_start_up(startup::Demo& demo);

}  // namespace scenes
