#include "scenes/surface_scene.h"

#include <gtest/gtest.h>

#include <fstream>

#include "display/backgrounds.h"
#include "display/video.h"
#include "platform/headless/headless_host.h"
#include "scenes/render_link.h"
#include "scenes/scene_start_up.h"
#include "startup/scene_runner.h"
#include "test_support.h"

namespace {

struct SurfaceRun {
  int exit_code = 0;
  std::vector<std::string> trace;  // without times
  std::string blocks_after;
  std::string console;
  int width_after = 0;
};

// The state the skull scene leaves: its textures and the module below, fond1.scf, frame buffer
// and background on top, in the chosen mode.
SurfaceRun run_surface(int resolution, const std::string& keys) {
  // One folder a test: ctest runs the tests of this file side by side.
  const std::string trace_file =
      test_support::scratch_dir(std::string("surface/") + testing::UnitTest::GetInstance()->current_test_info()->name()) +
      "/trace.txt";
  platform::Options options;
  options.echo_console = false;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  options.keys = keys;
  options.trace = trace_file;
  platform::HeadlessHost host(options, platform::HostFacts{});
  SurfaceRun run;
  run.exit_code = host.run([&](platform::Machine& m) {
    startup::Demo demo(m);
    m.enable_key_capture();
    scenes::scene_start_up(demo);
    demo.scheduler.prepare_scheduler();
    demo.scheduler.install_scheduler();
    m.alloc_required(30000, "morceau2.mxm");
    m.load_file("skullmap.scf");
    m.load_file("eyemap.scf");
    demo.display.resolution_choice = resolution;
    display::set_video_mode(demo.display, m);
    display::publish_geometry(demo.display);
    display::load_background(demo.display, m, "fond1.scf");
    scenes::link_engine_to_display(demo);
    scenes::surface_scene(demo);
    run.blocks_after = host.arena().describe();
    run.width_after = host.snapshot().width;
    startup::shutdown(demo);
  });
  run.console = host.console_output();
  std::ifstream in(trace_file);
  for (std::string line; std::getline(in, line);) run.trace.push_back(line.substr(line.find(' ') + 1));
  return run;
}

std::vector<std::string> lines_starting(const SurfaceRun& run, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& l : run.trace)
    if (l.rfind(prefix, 0) == 0) lines.push_back(l);
  return lines;
}

TEST(SurfaceScene, RunsItsSevenPhasesToTheirLimitsAndEndsTheMusic) {
  const SurfaceRun run = run_surface(1, "");
  EXPECT_EQ(run.exit_code, 0);
  // Set-up, then each phase's loop from where the one before stopped (the clock is not reset
  // between); a frame drawn first or a flash takes one retrace before the loop.
  EXPECT_EQ(lines_starting(run, "phase "),
            (std::vector<std::string>{"phase scene=surface_scene n=1 clock=0", "phase scene=surface_scene n=2 clock=80",
                                      "phase scene=surface_scene n=3 clock=593", "phase scene=surface_scene n=4 clock=700",
                                      "phase scene=surface_scene n=5 clock=1292",
                                      "phase scene=surface_scene n=6 clock=1827",
                                      "phase scene=surface_scene n=7 clock=1901"}));
  const std::vector<std::string> music = lines_starting(run, "music ");
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.front(), "music stop");
  EXPECT_EQ(run.blocks_after,
            "path_table:102400,radial_light_map:262144,radial_light_map_high:262144,morceau2.mxm:32768,"
            "skullmap.scf:266240,eyemap.scf:266240,surfmap.scf:266240,star_map.scf:266240,frame_buffer:65536");
}

TEST(SurfaceScene, AResolutionKeyRemakesOnlyTheFrameBuffer) {
  // F2 at 5 s (scene clock about 350, phase 2).
  const SurfaceRun run = run_surface(1, "5:f2");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.width_after, 640);
  EXPECT_NE(run.blocks_after.find("star_map.scf:266240,frame_buffer:307200"), std::string::npos) << run.blocks_after;
  EXPECT_EQ(run.blocks_after.find("background_buffer"), std::string::npos);
}

TEST(SurfaceScene, EscapeEndsTheDemoWithinAFrame) {
  const SurfaceRun run = run_surface(2, "12:esc");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.blocks_after.empty());  // the scene never returned
  EXPECT_NE(run.console.find("\"Zephyra\" a demo made by Cold Harbor"), std::string::npos);
  EXPECT_EQ(lines_starting(run, "phase ").back(), "phase scene=surface_scene n=4 clock=700");
}

}  // namespace
