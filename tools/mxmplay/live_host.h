// A console host in real time for mxmplay: no window, the timer's interrupts raised at absolute
// deadlines of the real clock and the card's sound queued to the SDL audio device as it is made.
// Everything runs on the calling thread: a tick happens only while the program waits.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "platform/machine_core.h"
#include "platform/sdl/audio_queue.h"

namespace mxmplay {

class LiveHost final : public platform::MachineCore {
 public:
  // The default audio device opens when the first sound is made (a refused module never opens
  // it); without one the host says so once and plays on in silence.
  LiveHost(const platform::Options& options, const platform::HostFacts& facts);
  ~LiveHost() override;

  // Runs the program to its end, a stop signal or --until; returns its exit code.
  int run(const std::function<void(platform::Machine&)>& program);

  void disable_interrupts() override { interrupts_enabled_ = false; }
  void enable_interrupts() override { interrupts_enabled_ = true; }
  void wait_retrace_start() override;
  void idle() override;
  void busy_wait(std::uint32_t iterations) override;
  bool keyboard_can_answer() override { return false; }
  platform::MachineTime now() const override;

 private:
  using Clock = std::chrono::steady_clock;

  // Nobody can press a key for a console player: Enter is taken as pressed.
  void wait_for_key() override { inject_bios_key(0x1C0D); }
  void timer_reprogrammed() override { next_tick_ = timer_programmed_at() + timer_period(); }
  // Sleeps until t, or until the next tick when that is sooner, and runs that tick.
  void wait_until(platform::MachineTime t);
  // Opens the device with the first sound made, then queues what the card has made since.
  void queue_sound();

  Clock::time_point start_;
  platform::MachineTime next_tick_ = platform::dos_timer_divisor;
  bool interrupts_enabled_ = true;
  bool stop_delivered_ = false;
  bool audio_tried_ = false;
  platform::AudioQueue audio_;
  std::vector<std::int16_t> pcm_;
};

}  // namespace mxmplay
