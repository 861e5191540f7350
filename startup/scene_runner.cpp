/*
 * Plays the demo from preparation to exit as one straight sequence. Start-up work and the menu run
 * while the system's own timer handler is still in place; the scheduler is installed after the
 * menu, and each scene is traced before it starts. A StopRequest from anywhere in that sequence,
 * the menu included, ends in the same shutdown call as a normal finish.
 */
#include "startup/scene_runner.h"

#include "scenes/bump_scene.h"
#include "scenes/pair_scene.h"
#include "scenes/picture_pages.h"
#include "scenes/scene_ops.h"
#include "scenes/scene_start_up.h"
#include "scenes/skull_scene.h"
#include "scenes/surface_scene.h"
#include "scenes/trio_scene.h"
#include "startup/start_menu.h"

namespace startup {

namespace {

void trace_scene(Demo& demo, const char* name) {
  demo.machine.trace(std::string("scene name=") + name);
  demo.machine.trace_blocks();
}

}  // namespace

void run_scenes(Demo& demo) {
  try {
    // Comes first because it saves the system's timer handler, which shutdown puts back even when
    // a stop arrives before the scheduler is installed.
    demo.scheduler.prepare_scheduler();
    scenes::scene_start_up(demo);
    demo.display.resolution_choice = run_start_menu(demo.machine, demo.menu);
    demo.scheduler.install_scheduler();
    trace_scene(demo, "title_scene");
    scenes::title_scene(demo, demo.scenes);
    trace_scene(demo, "pair_scene");
    scenes::pair_scene(demo);
    // One step of the running order: the bump-lit picture, then the trio.
    trace_scene(demo, "bump_scene");
    scenes::bump_scene(demo);
    trace_scene(demo, "trio_scene");
    scenes::trio_scene(demo);
    trace_scene(demo, "skull_scene");
    scenes::skull_scene(demo);
    trace_scene(demo, "surface_scene");
    scenes::surface_scene(demo);
    trace_scene(demo, "credits_scene");
    scenes::credits_scene(demo, demo.scenes);
  } catch (const platform::StopRequest&) {
    // The window was closed, a stop signal came or --until was reached: end as Escape does.
  }
  shutdown(demo);
}

void shutdown(Demo& demo) {
  platform::Machine& m = demo.machine;
  scenes::stop_music(demo, demo.scenes);
  if (!demo.display.geometry.vga_mode_active) m.close_video_window();
  m.bios_set_mode(platform::text_mode_3);
  m.dos_print(closing_message);
  // dos_exit does not return, so the timer has to be restored before it.
  demo.scheduler.remove_scheduler();
  m.dos_exit(0);
}

}  // namespace startup
