// What the player needs of the tick scheduler: its music task. The scheduler (startup/) implements
// it; the player changes the task only through these three calls.
//
// The player relies on set_music_task and disable_music_task taking care of the interrupt flag
// themselves (it never wraps them in disable/enable_interrupts), and on the callback running at
// most once per scheduler tick with the rate it last asked for counting from the next tick.
#pragma once

#include <cstdint>

namespace music {

using MusicCallback = void (*)(void* context);

class MusicTaskControl {
 public:
  virtual ~MusicTaskControl() = default;
  // With interrupts disabled: store callback and rate (hundredths of a call per second), enable.
  virtual void set_music_task(MusicCallback callback, void* context, std::uint32_t rate) = 0;
  // A new rate, counted from the next tick; called from inside the callback.
  virtual void set_music_rate(std::uint32_t rate) = 0;
  // With interrupts disabled: the scheduler stops calling the callback.
  virtual void disable_music_task() = 0;
};

}  // namespace music
