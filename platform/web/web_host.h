// The browser's host: the page's clock, canvas, keyboard, pointer and sound. The program runs on
// the page's only thread; its waits return to the browser (Asyncify's sleep), and the timer's
// ticks that fell due meanwhile run in order when it wakes, each at its own machine time, so that
// the card places their notes where the desktop host's timer thread would have.
#pragma once

#include <functional>
#include <vector>

#include "platform/machine_core.h"
#include "platform/web/page.h"

namespace platform {

class WebHost final : public MachineCore {
 public:
  // Throws ProgramExit{2} with a message for a bad script.
  WebHost(const Options& options, const HostFacts& facts);

  // Runs the program to its end; returns its exit code.
  int run(const std::function<void(Machine&)>& program);

  void disable_interrupts() override { interrupts_enabled_ = false; }
  void enable_interrupts() override;
  void wait_retrace_start() override;
  void idle() override;
  void busy_wait(std::uint32_t iterations) override;
  bool keyboard_can_answer() override { return true; }
  // Inside a tick: the tick's own time; elsewhere the page's clock.
  MachineTime now() const override { return in_tick_ ? tick_time_ : clock_now(); }

 private:
  void wait_for_key() override { idle(); }
  void timer_reprogrammed() override { next_tick_ = timer_programmed_at() + timer_period(); }
  MachineTime clock_now() const;
  // Yields to the page until machine time t, running what falls due on the way; with
  // wake_on_input it returns as soon as an input event has come.
  void sleep_until(MachineTime t, bool wake_on_input);
  // Takes the page's input, the script, the due ticks and the card's new sound up to now.
  void catch_up();
  void take_page_input();
  void run_tick(MachineTime due);
  void show_if_changed();
  void check_stop();

  double start_ms_ = 0;
  MachineTime next_tick_ = dos_timer_divisor;
  MachineTime tick_time_ = 0;
  bool interrupts_enabled_ = true;
  bool in_tick_ = false;
  bool tick_pending_ = false;
  MachineTime pending_tick_time_ = 0;
  bool input_arrived_ = false;
  bool stop_requested_ = false;
  bool stop_delivered_ = false;
  std::uint64_t last_shown_edge_ = ~std::uint64_t{0};
  ScreenSnapshot shown_;
  web::Canvas canvas_;
  std::vector<std::int16_t> pcm_;
};

}  // namespace platform
