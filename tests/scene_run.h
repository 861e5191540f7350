// Runs scenes on the headless host after the real start-up work, with the pictures they need and
// two tiny music modules in a scratch data folder, and keeps what the tests look at: the trace
// with machine times, shots and the block stack at chosen times, and the state when they returned.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/palette.h"
#include "music/mxm_writer.h"
#include "platform/headless/headless_host.h"
#include "recording_machine.h"
#include "scene_harness.h"
#include "scenes/scene_ops.h"
#include "startup/demo.h"
#include "startup/scene_runner.h"
#include "test_support.h"

namespace scene_run {

using platform::MachineTime;

using test_support::at_seconds;
using test_support::closing_message;
using test_support::one_retrace;
inline MachineTime seconds(double s) { return at_seconds(s); }

// The blocks of the start-up work, held for the whole run.
inline const std::string held_blocks = "path_table:102400,radial_light_map:262144,radial_light_map_high:262144";
// What the pair scene's preparation leaves for the bump and trio scenes (with the tiny music 2).
inline const std::string after_pair_blocks =
    held_blocks +
    ",spare_light_map:262144,morceau2.mxm:4096,map.scf:266240,bump_column_map:262144,bump_row_map:262144,"
    "bump_normals:262144,bump_screen:65536,gfx1b.scx:69632";

// A module of one looped note on one channel: enough for the player to read it while it plays.
inline std::vector<std::uint8_t> tiny_module() {
  music::MxmSong song;
  song.channel_count = 1;
  song.orders = {0};
  music::MxmInstrumentData instrument;
  music::MxmSampleData sample;
  for (int i = 0; i < 64; ++i) sample.values.push_back(static_cast<std::int16_t>(i * 3 - 96));
  sample.loop = music::MxmLoop::forward;
  sample.loop_length = 64;
  instrument.samples.push_back(sample);
  song.instruments.push_back(instrument);
  music::MxmPatternData pattern;
  pattern.rows = 16;
  pattern.cells.resize(16);
  pattern.cells[0] = {49, 1, 0, 0, 0};
  song.patterns.push_back(pattern);
  return music::write_mxm(song).bytes;
}

// The folder is the running test's own, so that tests run side by side never share one.
inline std::string write_data(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir =
      test_support::scratch_dir("scene_run/" + std::string(test->test_suite_name()) + "." + test->name() + "/" + name);
  for (const char* picture : {"txt1.scf", "txt2.scf", "gfx1.scf", "map.scf", "gfx1b.scx"})
    std::filesystem::copy_file(std::string(ZEPHYRA_BINARY_DIR "/data/") + picture, dir + "/" + picture);
  const std::vector<std::uint8_t> module = tiny_module();
  for (const char* file : {"morceau1.mxm", "morceau2.mxm"}) test_support::write_file(dir + "/" + file, module);
  return dir;
}

using test_support::Event;
using test_support::Shot;
// The tap of these runs; a test that needs more of a wait derives from it.
class Tap : public test_support::TraceTap {
 public:
  using TraceTap::TraceTap;
};

struct RunSetup {
  int resolution_choice = 2;
  std::string keys;
  std::vector<MachineTime> shots;  // in rising order

  RunSetup in_choice(int choice) const { RunSetup s = *this; s.resolution_choice = choice; return s; }
  // A key pressed at a machine time.
  RunSetup pressing(const char* key, MachineTime at) const {
    RunSetup s = *this;
    if (!s.keys.empty()) s.keys += ',';
    s.keys += std::to_string(static_cast<double>(at) / platform::pit_clock_hz);
    s.keys += ':';
    s.keys += key;
    return s;
  }
  RunSetup shooting_at(std::vector<MachineTime> times) const { RunSetup s = *this; s.shots = std::move(times); return s; }
};

struct SceneRun {
  int exit_code = -1;
  bool scenes_returned = false;
  std::string blocks_after;
  platform::ScreenSnapshot screen_after;
  int resolution_choice_after = 0;
  std::vector<Event> events;  // the scenes' trace lines, up to their return
  std::vector<Shot> shots;
  std::string console;
  MachineTime ended_at = 0;

  // The lines of some kinds ("phase ", "mode ", "music ", "test ") in order, from the line `from`.
  std::vector<std::string> lines(std::initializer_list<const char*> kinds, const std::string& from = "") const {
    std::vector<std::string> out;
    bool inside = from.empty();
    for (const Event& e : events) {
      inside = inside || e.line == from;
      if (!inside) continue;
      for (const char* kind : kinds)
        if (e.line.rfind(kind, 0) == 0) out.push_back(e.line);
    }
    return out;
  }
  // The scene clock values seen after the line `from` and before the line `to`, in order.
  std::vector<std::uint32_t> clocks_between(const std::string& from, const std::string& to) const {
    std::vector<std::uint32_t> clocks;
    bool inside = false;
    for (const Event& e : events) {
      if (e.line == from) inside = true;
      else if (e.line == to && inside) break;
      else if (inside && e.line.rfind("clock ", 0) == 0) clocks.push_back(static_cast<std::uint32_t>(std::stoul(e.line.substr(6))));
    }
    return clocks;
  }
  ::testing::AssertionResult ran_until_past(const std::string& from, const std::string& to, std::uint32_t last_allowed) const;
  const Event* find(const std::string& line) const {
    for (const Event& e : events)
      if (e.line == line) return &e;
    return nullptr;
  }
  std::string last_phase() const {
    const std::vector<std::string> phases = lines({"phase "});
    return phases.empty() ? std::string() : phases.back();
  }
};

// Whether frames seeing these clocks went on exactly until the clock passed `last_allowed`: every
// clock but the last within it, the last beyond it.
inline ::testing::AssertionResult went_on_until_past(const std::vector<std::uint32_t>& clocks, std::uint32_t last_allowed) {
  if (clocks.empty()) return ::testing::AssertionFailure() << "no clock seen";
  for (std::size_t i = 0; i + 1 < clocks.size(); ++i)
    if (clocks[i] > last_allowed) return ::testing::AssertionFailure() << "went on at clock " << clocks[i];
  if (clocks.back() <= last_allowed) return ::testing::AssertionFailure() << "stopped at clock " << clocks.back();
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SceneRun::ran_until_past(const std::string& from, const std::string& to,
                                                           std::uint32_t last_allowed) const {
  return went_on_until_past(clocks_between(from, to), last_allowed);
}

using Body = std::function<void(startup::Demo&)>;

// The start-up work and the 120 Hz scheduler, then the body with the chosen resolution.
inline SceneRun run_scenes(const std::string& name, const RunSetup& setup, const Body& body) {
  platform::Options options;
  options.echo_console = false;
  options.data_dir = write_data(name);
  options.keys = setup.keys;
  platform::HostFacts facts;
  facts.environment = {platform::default_sound_card_setting};
  platform::HeadlessHost host(options, facts);
  Tap tap(host, setup.shots);
  SceneRun result;
  result.exit_code = host.run([&](platform::Machine&) {
    startup::Demo demo(tap);
    tap.scheduler = &demo.scheduler;
    test_support::start_scenes(demo, setup.resolution_choice);
    body(demo);
    result.scenes_returned = true;
    result.blocks_after = host.arena().describe();
    result.screen_after = host.snapshot();
    result.resolution_choice_after = demo.display.resolution_choice;
    result.events = tap.events;
    startup::shutdown(demo);
  });
  if (!result.scenes_returned) result.events = tap.events;
  result.shots = tap.shots;
  result.ended_at = host.now();
  result.console = host.console_output();
  return result;
}

}  // namespace scene_run
