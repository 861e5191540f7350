// The scenes' drawing speed inside the whole demo: one headless run per resolution, timing the
// frame loops of every 3D scene and of the bump scene with the real clock. The headless host's
// retrace waits cost no real time, so frames (one retrace wait each) per real second is the speed
// of drawing alone. The run has no sound card, so no mixing is counted either.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/headless/headless_host.h"
#include "startup/program_entry.h"
#include "tests/recording_machine.h"

namespace {

struct SceneFigures {
  std::int64_t frames = 0;
  double seconds = 0;
};
using DemoFigures = std::map<std::string, SceneFigures>;

// The phases that are frame loops, by scene; the others are pages and fades.
const std::map<std::string, int> frame_loop_phases = {
    {"pair_scene", 4}, {"bump_scene", 4}, {"trio_scene", 8}, {"skull_scene", 20}, {"surface_scene", 7}};

// Times each frame-loop phase from its "phase" line to the next thing the demo traces or loads,
// and counts its retrace waits (frames drawn first and flashes between phases included).
class FrameClock final : public test_support::RecordingMachine {
 public:
  using RecordingMachine::RecordingMachine;
  DemoFigures figures;

  void trace(std::string_view line) override {
    close_interval();
    RecordingMachine::trace(line);
    calls.clear();  // the recording is not wanted here, and would only grow
    open_interval(line);
  }
  platform::LoadedFile load_file(std::string_view name) override {
    close_interval();
    return RecordingMachine::load_file(name);
  }
  void wait_retrace_start() override {
    RecordingMachine::wait_retrace_start();
    ++frames_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void open_interval(std::string_view line) {
    const std::string prefix = "phase scene=";
    if (line.substr(0, prefix.size()) != prefix) return;
    const std::string_view rest = line.substr(prefix.size());
    const std::string scene(rest.substr(0, rest.find(' ')));
    const std::size_t n_at = rest.find(" n=");
    const auto loops = frame_loop_phases.find(scene);
    if (loops == frame_loop_phases.end() || n_at == std::string_view::npos) return;
    if (std::stoi(std::string(rest.substr(n_at + 3))) > loops->second) return;
    scene_ = scene;
    frames_ = 0;
    started_ = Clock::now();
  }
  void close_interval() {
    if (scene_.empty()) return;
    SceneFigures& f = figures[scene_];
    f.frames += frames_;
    f.seconds += std::chrono::duration<double>(Clock::now() - started_).count();
    scene_.clear();
  }

  std::string scene_;
  std::int64_t frames_ = 0;
  Clock::time_point started_;
};

DemoFigures measure_whole_demo(int resolution) {
  platform::Options options;
  options.echo_console = false;
  options.sound = false;
  options.resolution = resolution;
  platform::HostFacts facts = platform::read_host_facts();
  // The data travel appended to the program, which the build puts beside this folder.
  facts.program_path = (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "zephyra").string();
  platform::HeadlessHost host(options, facts);
  FrameClock clock(host);
  host.run([&](platform::Machine&) {
    startup::Demo demo(clock);
    startup::program_entry(demo);
  });
  return clock.figures;
}

// One run per resolution, shared by that resolution's benchmarks.
const DemoFigures& figures_at(int resolution) {
  static std::map<int, DemoFigures> runs;
  auto found = runs.find(resolution);
  if (found == runs.end()) found = runs.emplace(resolution, measure_whole_demo(resolution)).first;
  return found->second;
}

void scene_frames(benchmark::State& state, const std::string& scene, int resolution) {
  const SceneFigures f = figures_at(resolution).count(scene) ? figures_at(resolution).at(scene) : SceneFigures{};
  if (f.frames == 0 || f.seconds <= 0) {
    state.SkipWithError(("no frames of " + scene + " were timed").c_str());
    return;
  }
  for (auto _ : state) state.SetIterationTime(f.seconds);
  state.counters["frames"] = static_cast<double>(f.frames);
  state.counters["frames_per_second"] = static_cast<double>(f.frames) / f.seconds;
}

struct Mode {
  int resolution;
  const char* name;
};

const bool registered = [] {
  for (const Mode mode : {Mode{1, "320x200"}, Mode{5, "1280x1024"}})
    for (const auto& [scene, phases] : frame_loop_phases) {
      (void)phases;
      benchmark::RegisterBenchmark(("BM_DemoSceneFrames/" + scene + "/" + mode.name).c_str(), scene_frames, scene,
                                   mode.resolution)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace
