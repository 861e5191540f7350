// The demo's state: one object that owns every subsystem's plain state, built fresh for each run
// (and for each test) on a machine.
#pragma once

#include "display/display.h"
#include "engine/engine.h"
#include "platform/machine.h"
#include "scenes/scene_state.h"
#include "startup/start_menu.h"
#include "startup/tick_scheduler.h"

namespace startup {

struct Demo {
  explicit Demo(platform::Machine& m) : machine(m), scheduler(m) {}
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  platform::Machine& machine;
  TickScheduler scheduler;
  display::Display display;
  engine::Engine engine;
  StartMenu menu;
  scenes::SceneState scenes;
  // The 100000-byte buffer of per-tick records that each scene's path generator fills.
  std::uint8_t* path_table = nullptr;
};

}  // namespace startup
