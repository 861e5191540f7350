// What the player needs of the tick scheduler: its music task. The scheduler (startup/) implements
// it; the player changes the task only through these three calls.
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
