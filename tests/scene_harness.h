// What every test run of scenes on the headless host shares: the closing line the demo prints on
// its way out, a retrace's length in machine time, the state the scenes start from, and a tap that
// notes what the scenes traced and when.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/palette.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "recording_machine.h"
#include "scenes/scene_start_up.h"
#include "startup/demo.h"
#include "startup/tick_scheduler.h"

namespace test_support {

inline const std::string closing_message = "\"Zephyra\" a demo made by Cold Harbor for the Q7 party (1996)";
inline constexpr platform::MachineTime one_retrace = platform::pit_clock_hz / 70 + 1;

inline platform::MachineTime at_seconds(double s) { return static_cast<platform::MachineTime>(s * platform::pit_clock_hz); }

// The start-up work and the 120 Hz scheduler, as the scene runner leaves them for the first scene,
// with the resolution the start menu would have chosen.
inline void start_scenes(startup::Demo& demo, int resolution_choice) {
  demo.scheduler.prepare_scheduler();
  scenes::scene_start_up(demo);
  demo.scheduler.install_scheduler();
  demo.display.resolution_choice = resolution_choice;
}

// A trace line, a file load or a move of the scene clock, at the machine time it happened.
struct Event {
  platform::MachineTime at;
  std::string line;
  display::Palette dac{};  // what the DAC held when the line was written
};

// What the screen and the arena held at one machine time.
struct Shot {
  platform::ScreenSnapshot screen;
  std::string blocks;
};

// Notes every trace line with its time and takes the shots when a wait passes their times.
class TraceTap : public RecordingMachine {
 public:
  TraceTap(platform::HeadlessHost& host, std::vector<platform::MachineTime> shot_times)
      : RecordingMachine(host), host_(host), shot_times_(std::move(shot_times)) {}

  const startup::TickScheduler* scheduler = nullptr;
  std::vector<Event> events;
  std::vector<Shot> shots;

  void trace(std::string_view line) override {
    Event e{host_.now(), std::string(line)};
    host_.dac_read(0, e.dac.data(), display::palette_entries);
    events.push_back(e);
    RecordingMachine::trace(line);
  }
  platform::LoadedFile load_file(std::string_view name) override {
    events.push_back({host_.now(), "load " + std::string(name)});
    return RecordingMachine::load_file(name);
  }
  void idle() override {
    RecordingMachine::idle();
    after_wait();
  }
  void wait_retrace_start() override {
    RecordingMachine::wait_retrace_start();
    after_wait();
  }

 private:
  // A "clock N" event whenever the scene clock moved across a wait.
  void after_wait() {
    if (scheduler != nullptr && scheduler->scene_clock() != last_clock_) {
      last_clock_ = scheduler->scene_clock();
      events.push_back({host_.now(), "clock " + std::to_string(last_clock_)});
    }
    while (shots.size() < shot_times_.size() && host_.now() >= shot_times_[shots.size()])
      shots.push_back({host_.snapshot(), host_.arena().describe()});
  }
  platform::HeadlessHost& host_;
  std::vector<platform::MachineTime> shot_times_;
  std::uint32_t last_clock_ = 0;
};

}  // namespace test_support
