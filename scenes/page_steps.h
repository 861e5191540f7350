// The steps of a still picture page: its fades in from black and out to black, paced either by the
// vertical retrace or by the scene clock, and its hold.
#pragma once

#include <cstdint>

#include "startup/demo.h"

namespace scenes {

// A clock-paced fade runs while the clock is at most this: about one second, one level a tick.
inline constexpr std::uint32_t clock_fade_end = 70;

enum class EscapeTest { ignored, ends_program };

// 64 steps, levels 0 to 63, one per vertical retrace, from black to target_palette.
void retrace_fade_in(startup::Demo& demo);
// 64 steps, levels 0 to 63, one per vertical retrace, from target_palette to black.
void retrace_fade_out(startup::Demo& demo);

// The level follows the clock, rewritten as often as the machine manages, until the clock passes
// clock_fade_end. Every level of 63 or more gives the final colours, so a machine that skips
// levels still ends at the picture (fade in) or at black (fade out). Escape is tested every step.
void clock_fade_in(startup::Demo& demo);
void clock_fade_out(startup::Demo& demo);

// Waits while the clock is at most the limit.
void hold_page(startup::Demo& demo, std::uint32_t limit, EscapeTest escape);

}  // namespace scenes
