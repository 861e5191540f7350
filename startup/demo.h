// The demo's state: one object that owns every subsystem's plain state, built fresh for each run
// (and for each test) on a machine.
#pragma once

#include "display/display.h"
#include "engine/engine.h"
#include "music/music.h"
#include "platform/machine.h"
#include "scenes/scene_state.h"
#include "startup/start_menu.h"
#include "startup/tick_scheduler.h"

namespace startup {

struct Demo {
  explicit Demo(platform::Machine& m) : machine(m), scheduler(m) { connect_music(); }
  // The scenes reach the player through their music seam.
  void connect_music() {
    scenes.music.start = [this](const platform::LoadedFile& module, std::string_view name) {
      music::start_music(music, machine, scheduler, module.data, module.bytes, name);
    };
    scenes.music.stop = [this] { music::stop_music(music); };
  }
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  platform::Machine& machine;
  TickScheduler scheduler;
  display::Display display;
  engine::Engine engine;
  StartMenu menu;
  music::Music music;
  scenes::SceneState scenes;
  // The 100000-byte buffer of per-tick records that each scene's path generator fills.
  std::uint8_t* path_table = nullptr;
};

}  // namespace startup
