// What every test run of scenes on the headless host shares: the closing line the demo prints on
// its way out, a retrace's length in machine time, and the state the scenes start from.
#pragma once

#include <string>

#include "platform/machine.h"
#include "scenes/scene_start_up.h"
#include "startup/demo.h"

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

}  // namespace test_support
