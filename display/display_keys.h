// The keys every 3D frame reacts to: F1 to F5 switch the resolution on the spot (frame buffer and
// background rebuilt), Enter freezes the demo to show how much memory is free.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "platform/machine.h"

namespace display {

inline constexpr std::uint8_t key_f1 = 0x3B;
inline constexpr std::uint8_t key_f5 = 0x3F;
inline constexpr std::uint8_t key_enter = 0x1C;
inline constexpr std::uint32_t free_memory_probe = 0x6FFFFFFF;

// What the pause needs of the tick scheduler: the scene clock, and giving the timer back to the
// system handler for a while (music and clock stand still) without touching the accumulators.
class ClockPause {
 public:
  virtual ~ClockPause() = default;
  virtual std::uint32_t scene_clock() const = 0;
  virtual void set_scene_clock(std::uint32_t value) = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
};

enum class DisplayKey { none, resolution_changed, paused };

// Reads last_key once after a frame. After resolution_changed the caller hands the new geometry
// and frame buffer on to the renderers.
DisplayKey check_display_keys(Display& display, platform::Machine& machine, ClockPause& clock);

// Switches to resolution n (1..5), rebuilding frame buffer and background in their block order.
void switch_resolution(Display& display, platform::Machine& machine, int n);
void show_free_memory(Display& display, platform::Machine& machine, ClockPause& clock);

// A signed value in decimal through dos_print_char: "-" first when negative, no leading zeros.
void print_decimal(platform::Machine& machine, std::int32_t value);

}  // namespace display
