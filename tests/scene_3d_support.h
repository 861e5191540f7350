// Running one 3D scene on the headless host with the real pictures, and seeing what it did: the
// trace, every frame's clock and engine settings as the frame was shown, and every palette sent to
// the DAC in between. Shared by the tests of the background scenes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/palette.h"
#include "display/video.h"
#include "engine/engine.h"
#include "engine/map_builders.h"
#include "platform/headless/headless_host.h"
#include "recording_machine.h"
#include "scenes/scene_start_up.h"
#include "startup/demo.h"
#include "startup/scene_runner.h"
#include "test_support.h"

namespace test_support {

inline const std::string closing_message = "\"Zephyra\" a demo made by Cold Harbor for the Q7 party (1996)";
inline constexpr platform::MachineTime one_retrace = platform::pit_clock_hz / 70 + 1;

inline platform::MachineTime at_seconds(double s) { return static_cast<platform::MachineTime>(s * platform::pit_clock_hz); }

// A frame as it reached the screen: the clock it was drawn for (in the headless host the clock does
// not move between the frame's read and its retrace) and the settings it was drawn with.
struct ShownFrame {
  std::uint32_t clock = 0;
  platform::MachineTime at = 0;
  int first_object = 0, last_object = 0;
  std::uint16_t render_mode = 0;
  std::int32_t view_distance = 0;
  std::uint16_t width = 0;
  std::array<engine::ObjectPose, engine::object_count> poses{};
  std::size_t palettes_before = 0;  // how many palettes had been written when it was shown
};

struct TimedLine {
  platform::MachineTime at;
  std::string line;
};

class SceneTap : public RecordingMachine {
 public:
  explicit SceneTap(platform::HeadlessHost& host) : RecordingMachine(host), host(host) {}

  platform::HeadlessHost& host;
  startup::Demo* demo = nullptr;
  std::vector<TimedLine> lines;
  std::vector<ShownFrame> frames;
  std::vector<display::Palette> palettes;  // every whole palette written, in order
  std::function<void(std::string_view)> on_trace;
  std::function<void(const ShownFrame&)> on_frame;

  void trace(std::string_view line) override {
    lines.push_back({host.now(), std::string(line)});
    if (on_trace) on_trace(line);
    RecordingMachine::trace(line);
  }
  void wait_retrace_start() override {
    if (demo != nullptr) {
      ShownFrame f;
      const engine::Engine& e = demo->engine;
      f.clock = demo->scheduler.scene_clock();
      f.at = host.now();
      f.first_object = e.first_object;
      f.last_object = e.last_object;
      f.render_mode = e.render_mode;
      f.view_distance = e.view_distance;
      f.width = demo->display.geometry.width;
      f.poses = e.poses;
      f.palettes_before = palettes.size();
      frames.push_back(f);
      if (on_frame) on_frame(f);
    }
    RecordingMachine::wait_retrace_start();
  }
  void dac_write(std::uint8_t first, const std::uint8_t* rgb, std::size_t entries) override {
    if (first == 0 && entries == display::palette_entries) {
      display::Palette p;
      std::copy_n(rgb, p.size(), p.begin());
      palettes.push_back(p);
    }
    RecordingMachine::dac_write(first, rgb, entries);
  }
};

struct SceneRun {
  int exit_code = -1;
  bool returned = false;
  std::string blocks_after;
  std::string console;
  platform::MachineTime ended_at = 0;
  std::vector<TimedLine> lines;
  std::vector<ShownFrame> frames;
  std::vector<display::Palette> palettes;
  display::Palette dac_after{};
  int screen_width_after = 0;
  bool screen_black_after = false;  // the DAC is black: whatever the pixels, nothing shows

  std::vector<std::string> trace_file;  // the host's own trace, times dropped

  // The trace's phase, mode and load lines of the scene, from its start to its return.
  std::vector<std::string> timeline() const {
    std::vector<std::string> out;
    bool started = false;
    for (const std::string& line : trace_file) {
      if (line == "test scene-start") started = true;
      if (!started) continue;
      if (line == "test scene-returned") break;
      for (const char* kind : {"phase ", "mode ", "load "})
        if (line.rfind(kind, 0) == 0) out.push_back(line);
    }
    return out;
  }
  // The first palette written after a frame was shown and before the next one: the frame's own
  // fade, or the start of the next phase.
  const display::Palette* fade_after(std::size_t frame) const {
    const std::size_t written = frame + 1 < frames.size() ? frames[frame + 1].palettes_before : palettes.size();
    return written > frames[frame].palettes_before ? &palettes[frames[frame].palettes_before] : nullptr;
  }
};

struct SceneSetup {
  std::string name;  // the run's folder for its trace file
  int resolution_choice = 1;
  std::string keys;
  // Builds the state the scenes before this one leave; the start-up work and the scheduler come first.
  std::function<void(startup::Demo&)> enter;
  std::function<void(startup::Demo&)> scene;
  std::function<void(startup::Demo&, SceneTap&)> prepare;  // hooks on the tap, after enter
  std::function<void(startup::Demo&)> after;               // checks once the scene returned
};

inline SceneRun run_3d_scene(const SceneSetup& setup) {
  platform::Options options;
  options.echo_console = false;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  options.keys = setup.keys;
  options.trace = scratch_dir("scene_3d/" + setup.name) + "/trace.txt";
  platform::HeadlessHost host(options, platform::HostFacts{});
  SceneTap tap(host);
  SceneRun run;
  run.exit_code = host.run([&](platform::Machine&) {
    startup::Demo demo(tap);
    demo.scheduler.prepare_scheduler();
    scenes::scene_start_up(demo);
    demo.scheduler.install_scheduler();
    demo.display.resolution_choice = setup.resolution_choice;
    setup.enter(demo);
    tap.lines.clear();
    tap.demo = &demo;
    if (setup.prepare) setup.prepare(demo, tap);
    tap.trace("test scene-start");
    setup.scene(demo);
    tap.demo = nullptr;
    run.returned = true;
    run.blocks_after = host.arena().describe();
    const platform::ScreenSnapshot screen = host.snapshot();
    run.dac_after = screen.dac;
    run.screen_width_after = screen.width;
    run.screen_black_after = std::all_of(screen.dac.begin(), screen.dac.end(), [](std::uint8_t c) { return c == 0; });
    if (setup.after) setup.after(demo);
    tap.trace("test scene-returned");
    startup::shutdown(demo);
  });
  run.ended_at = host.now();
  run.console = host.console_output();
  run.lines = std::move(tap.lines);
  run.frames = std::move(tap.frames);
  run.palettes = std::move(tap.palettes);
  std::ifstream trace(options.trace);
  for (std::string line; std::getline(trace, line);) run.trace_file.push_back(line.substr(line.find(' ') + 1));
  return run;
}

enum class FadeOp { down, brighten, from_white };

// A fade of a whole palette by its formula: to black, to white, or from white.
inline display::Palette faded(const display::Palette& target, FadeOp op, int level) {
  display::Palette out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int t = target[i];
    const int c = op == FadeOp::down ? std::max(0, t - level) : op == FadeOp::brighten ? std::min(63, t + level) : std::max(level, t);
    out[i] = static_cast<std::uint8_t>(c);
  }
  return out;
}

// What the scenes after the pair scene find under their own blocks: the chosen mode's geometry
// published (as the title scene left it), the banded light map in the spare slot, the block of the
// playing module.
inline void enter_with_banded_spare_map(startup::Demo& demo) {
  display::set_video_mode(demo.display, demo.machine);
  display::publish_geometry(demo.display);
  demo.engine.maps.spare_light_map = demo.machine.alloc_required(engine::map_bytes, "spare_light_map");
  demo.machine.alloc_required(5000, "morceau2.mxm");
  engine::build_banded_light_map(demo.engine);
}
inline const std::string banded_spare_map_blocks =
    "path_table:102400,radial_light_map:262144,radial_light_map_high:262144,spare_light_map:262144,"
    "morceau2.mxm:8192";

// A key script of Escape at a machine time in seconds.
inline std::string escape_at(double seconds) { return std::to_string(seconds) + ":esc"; }

// The run ended through shutdown with Escape pressed at `seconds`, no later than `within` after
// the key, in the phase "n=N" of `phase`.
inline void expect_ended_by_escape(const SceneRun& run, double seconds, const std::string& phase,
                                   platform::MachineTime within) {
  SCOPED_TRACE("Escape at " + std::to_string(seconds) + " s");
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.console.find(closing_message), std::string::npos);
  std::string last_phase;
  for (const std::string& line : run.timeline())
    if (line.rfind("phase ", 0) == 0) last_phase = line;
  EXPECT_NE(last_phase.find(" " + phase + " "), std::string::npos) << last_phase;
  const platform::MachineTime pressed = at_seconds(seconds);
  EXPECT_GE(run.ended_at + 1, pressed);
  EXPECT_LE(run.ended_at, pressed + within);
}

// "label:bytes" of a block as the arena rounds it.
inline std::string block(const std::string& label, std::uint32_t bytes) {
  return label + ":" + std::to_string(platform::round_to_granule(bytes));
}

}  // namespace test_support
