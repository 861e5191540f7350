// The demo's state: one object that owns every subsystem's plain state, built fresh for each run
// (and for each test) on a machine.
#pragma once

#include "display/display.h"
#include "platform/machine.h"
#include "startup/tick_scheduler.h"

namespace startup {

struct Demo {
  explicit Demo(platform::Machine& m) : machine(m), scheduler(m) {}
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  platform::Machine& machine;
  TickScheduler scheduler;
  display::Display display;
};

}  // namespace startup
