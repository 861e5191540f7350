/*
 * Shows full-screen pictures in step with the scene clock and leaves the machine ready for the
 * first 3D scene. Title and credit pages reset the clock before the picture loads and fade by
 * retrace, while interlude pages reset it once the picture is up and fade by the clock. Every page
 * goes through show, fade in, hold and fade out in that order, tracing three consecutive phase
 * numbers.
 */
#include "scenes/picture_pages.h"

#include <cstring>

#include "display/pictures.h"
#include "display/video.h"
#include "scenes/page_steps.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

// The caller has already started the clock.
void retrace_paced_page(startup::Demo& demo, const PicturePage& page) {
  // Title page 2 has first_phase 4, so it traces 4, 5 and 6 after page 1's 1, 2 and 3.
  trace_phase(demo, page.scene, page.first_phase);
  display::show_picture(demo.display, demo.machine, page.picture);
  retrace_fade_in(demo);
  trace_phase(demo, page.scene, page.first_phase + 1);
  hold_page(demo, page.hold_limit, EscapeTest::ignored);
  trace_phase(demo, page.scene, page.first_phase + 2);
  retrace_fade_out(demo);
}

// Music 1, the chosen mode and its black frame, then the keyboard.
void prepare_first_3d_scene(startup::Demo& demo, SceneState& state) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  load_and_start_music(demo, state, title_music);
  std::memset(m.vga_memory(), 0, vga_clear_bytes);
  // The geometry is published after the mode is set, and the buffer is cleared before it is
  // presented.
  display::set_video_mode(d, m);
  display::publish_geometry(d);
  display::allocate_frame_buffer(d, m);
  display::clear_frame(d);
  display::present_frame(d, m);
  m.enable_key_capture();
}

}  // namespace

void title_scene(startup::Demo& demo, SceneState& state) {
  reset_scene_clock(demo);
  retrace_paced_page(demo, title_page_1);
  reset_scene_clock(demo);
  retrace_paced_page(demo, title_page_2);
  prepare_first_3d_scene(demo, state);
}

void credits_scene(startup::Demo& demo, SceneState& state) {
  // The music stopped at the end of the surface scene already; a second stop leaves it stopped.
  stop_music(demo, state);
  reset_scene_clock(demo);
  load_and_start_music(demo, state, credits_music);
  retrace_paced_page(demo, credits_page_1);
  reset_scene_clock(demo);
  retrace_paced_page(demo, credits_page_2);
}

void interlude_page(startup::Demo& demo, const PicturePage& page, const std::function<void()>& page_work) {
  display::show_picture(demo.display, demo.machine, page.picture);
  reset_scene_clock(demo);
  trace_phase(demo, page.scene, page.first_phase);
  clock_fade_in(demo);
  // An empty std::function throws when called, hence the test.
  if (page_work) page_work();
  trace_phase(demo, page.scene, page.first_phase + 1);
  hold_page(demo, page.hold_limit, EscapeTest::ends_program);
  reset_scene_clock(demo);
  trace_phase(demo, page.scene, page.first_phase + 2);
  clock_fade_out(demo);
}

}  // namespace scenes
