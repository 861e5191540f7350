// One updating line on standard error while a headless video renders: how far through the run's
// timeline it is, and about how much wall-clock time is left. Quiet when standard error is not a
// terminal, so logs and pipes get no carriage returns.
#pragma once

#include <chrono>
#include <string>

#include "platform/machine.h"

namespace platform {

// The whole demo, in machine time, when --until does not say where the run ends.
inline constexpr MachineTime demo_length = 430ull * pit_clock_hz;

// "zephyra: video  42% (180.6 s of 430.0 s), about 1 min 05 s left"; elapsed is the wall-clock seconds so far.
std::string progress_line(MachineTime done, MachineTime length, double elapsed);

class RenderProgress {
 public:
  void start(MachineTime length, bool shown);
  // Redraws the line at most a few times a second.
  void update(MachineTime done);
  // Draws the line a last time and ends it, so that what follows on standard error starts on
  // its own line.
  void finish(MachineTime done);

 private:
  using Clock = std::chrono::steady_clock;

  void draw(MachineTime done, Clock::time_point now);

  bool shown_ = false;
  bool drawn_ = false;
  MachineTime length_ = demo_length;
  Clock::time_point started_;
  Clock::time_point last_drawn_;
};

}  // namespace platform
