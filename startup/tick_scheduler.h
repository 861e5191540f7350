// The 120 Hz timer handler and its three tasks, each run at its own average rate by a fractional
// accumulator: the music player's callback, the system's own timer handler at 18.2 Hz, and
// scene_clock at 70 Hz.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/display_keys.h"
#include "music/music_task.h"
#include "platform/machine.h"

namespace startup {

inline constexpr std::int32_t accumulator_period = 12000;
inline constexpr std::uint32_t system_clock_rate = 1820;  // 18.2 calls a second
inline constexpr std::uint32_t scene_clock_rate = 7000;   // 70 a second
inline constexpr std::uint16_t scheduler_divisor = 9943;  // 1193181 / 120, rounded down
inline constexpr std::uint8_t pit_rate_generator = 0x34;  // channel 0, low/high byte, mode 2
inline constexpr std::uint8_t pit_square_wave = 0x36;     // channel 0, low/high byte, mode 3

struct TickTask {
  std::int32_t accumulator = accumulator_period;  // in 1/12000 of a tick's share
  std::uint32_t rate = 0;                         // hundredths of a call per second
  bool enabled = false;
};

class TickScheduler final : public music::MusicTaskControl, public display::ClockPause {
 public:
  explicit TickScheduler(platform::Machine& machine) : machine_(machine) {}

  void prepare_scheduler();
  void install_scheduler();
  void remove_scheduler();
  // The free-memory pause: the system handler takes IRQ 0 back while the timer keeps its
  // 120 Hz rate, and the scheduler returns later with its accumulators untouched.
  void suspend() override;
  void resume() override;

  void set_music_task(music::MusicCallback callback, void* context, std::uint32_t rate) override;
  void set_music_rate(std::uint32_t rate) override;
  void disable_music_task() override;

  // One timer interrupt.
  void tick();

  std::uint32_t scene_clock() const override { return scene_clock_.load(); }
  void set_scene_clock(std::uint32_t value) override { scene_clock_.store(value); }
  const TickTask& music_task() const { return music_; }
  const TickTask& system_clock_task() const { return system_clock_; }
  bool installed() const { return installed_; }

 private:
  static void tick_entry(void* self) { static_cast<TickScheduler*>(self)->tick(); }
  void reset_tasks();
  // Subtracts the rate; true when the task is due (and its accumulator refilled).
  static bool task_due(TickTask& task);
  platform::IrqHandler own_handler() { return platform::IrqHandler{&TickScheduler::tick_entry, this}; }

  platform::Machine& machine_;
  platform::IrqHandler previous_timer_handler_{};
  TickTask music_;
  TickTask system_clock_{accumulator_period, system_clock_rate, true};
  TickTask scene_task_{accumulator_period, scene_clock_rate, true};
  music::MusicCallback music_callback_ = nullptr;
  void* music_context_ = nullptr;
  std::atomic<std::uint32_t> scene_clock_{0};
  bool installed_ = false;
};

}  // namespace startup
