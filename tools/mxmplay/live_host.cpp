/*
 * Runs a program against the real clock on one thread. The program's waits end up in wait_until,
 * which sleeps, raises a timer tick that is due, queues the card's sound and may throw StopRequest
 * to unwind the program back to run. Ticks and sound therefore advance only when the program
 * waits.
 */
#include "tools/mxmplay/live_host.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "platform/stop_signals.h"

namespace mxmplay {

LiveHost::LiveHost(const platform::Options& options, const platform::HostFacts& facts)
    : MachineCore(options, facts), start_(Clock::now()) {}

LiveHost::~LiveHost() {
  // Closed by hand because the member's own destructor would run only after SDL_Quit.
  audio_.close();
  SDL_Quit();
}

int LiveHost::run(const std::function<void(platform::Machine&)>& program) {
  int code = 0;
  try {
    program(*this);
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  } catch (const platform::StopRequest&) {
    code = 0;
  }
  restore_system_timer();
  // Let the queued sound play out rather than cut it off (bounded: a stalled device must not
  // keep the program from ending).
  if (audio_.is_open()) {
    queue_sound();
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(1);
    while (audio_.queued_frames() > 0 && Clock::now() < give_up && !platform::stop_signal_received())
      SDL_Delay(10);
  }
  finish_trace(code);
  return code;
}

platform::MachineTime LiveHost::now() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  return static_cast<platform::MachineTime>(elapsed) * platform::pit_clock_hz / 1000000000ull;
}

void LiveHost::wait_until(platform::MachineTime t) {
  const platform::MachineTime wake = std::min(t, next_tick_);
  // Whole seconds are split off so that the multiplication by 1000000000 stays within 64 bits
  // however long the run.
  const std::uint64_t rest = wake % platform::pit_clock_hz;
  std::this_thread::sleep_until(start_ + std::chrono::seconds(wake / platform::pit_clock_hz) +
                                std::chrono::nanoseconds(rest * 1000000000ull / platform::pit_clock_hz));
  // Deadlines are absolute, so ticks never drift; a late one is caught up on the next wait.
  if (interrupts_enabled_ && now() >= next_tick_) {
    // Moved on before the interrupt is raised, so a handler that reprograms the timer keeps the
    // deadline it sets. With interrupts disabled the tick stays pending.
    next_tick_ += timer_period();
    raise_timer_interrupt();
  }
  queue_sound();
  const bool until_passed = options_.until && now() >= *options_.until;
  // Thrown once only, so waits made while the program shuts down still work.
  if ((platform::stop_signal_received() || until_passed) && !stop_delivered_) {
    stop_delivered_ = true;
    throw platform::StopRequest{};
  }
}

void LiveHost::wait_retrace_start() {
  const platform::MachineTime t = now();
  // The division gives an edge near t; the loop then steps to the first one strictly later, so a
  // call made exactly on an edge waits for the next.
  std::uint64_t k = t * platform::retrace_hz / platform::pit_clock_hz;
  while (platform::retrace_edge(k) <= t) ++k;
  while (now() < platform::retrace_edge(k)) wait_until(platform::retrace_edge(k));
}

void LiveHost::idle() { wait_until(next_tick_); }

void LiveHost::busy_wait(std::uint32_t iterations) {
  // A tick can end wait_until early, hence the loop.
  const platform::MachineTime until = now() + platform::busy_wait_duration(iterations);
  while (now() < until) wait_until(until);
}

void LiveHost::queue_sound() {
  platform::EmulatedSoundCard* card = sound_card();
  if (!card) return;
  if (!audio_tried_) {
    audio_tried_ = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
    audio_.open("mxmplay");
  }
  pcm_.clear();
  card->take_output_until(now(), pcm_);
  audio_.queue(pcm_);
}

}  // namespace mxmplay
