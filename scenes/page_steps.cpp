#include "scenes/page_steps.h"

#include "display/palette_ops.h"
#include "display/video.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

using Fade = void (*)(display::Display&, platform::Machine&);

void retrace_fade(startup::Demo& demo, Fade fade) {
  for (int level = 0; level <= display::dac_max; ++level) {
    demo.display.fade_level = static_cast<std::uint8_t>(level);
    fade(demo.display, demo.machine);
    display::wait_vertical_retrace(demo.machine);
  }
}

// The clock's level as a byte. Past 255 the low byte would start again from black, so a machine
// stalled for more than three seconds would end the fade in on a black page; the level stays at
// 255 instead, which gives the same final colours as 63.
std::uint8_t clock_level(std::uint32_t clock) { return static_cast<std::uint8_t>(clock < 255 ? clock : 255); }

void clock_fade(startup::Demo& demo, Fade fade) {
  for (;;) {
    demo.display.fade_level = clock_level(scene_clock(demo));
    fade(demo.display, demo.machine);
    test_escape(demo);
    if (scene_clock(demo) > clock_fade_end) return;
    demo.machine.idle();
  }
}

}  // namespace

void retrace_fade_in(startup::Demo& demo) { retrace_fade(demo, display::fade_in); }
void retrace_fade_out(startup::Demo& demo) { retrace_fade(demo, display::fade_down); }

void clock_fade_in(startup::Demo& demo) { clock_fade(demo, display::fade_in); }
void clock_fade_out(startup::Demo& demo) { clock_fade(demo, display::fade_down); }

void hold_page(startup::Demo& demo, std::uint32_t limit, EscapeTest escape) {
  while (scene_clock(demo) <= limit) {
    if (escape == EscapeTest::ends_program) test_escape(demo);
    demo.machine.idle();
  }
}

}  // namespace scenes
