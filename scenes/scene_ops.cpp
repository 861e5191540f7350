/*
 * Gives the scenes their shared steps: Escape, tracing, music, the white flash and the arithmetic
 * of a phase. The run_phase loop calls phase_record to turn the clock into a table index before a
 * frame and phase_goes_on to decide whether another follows.
 */
#include "scenes/scene_ops.h"

#include <string>

#include "display/palette_ops.h"
#include "display/video.h"
#include "startup/scene_runner.h"

namespace scenes {

void test_escape(startup::Demo& demo) {
  if (demo.machine.last_key() == escape_scan_code) startup::shutdown(demo);
}

void trace_phase(startup::Demo& demo, std::string_view scene, int number) {
  demo.machine.trace("phase scene=" + std::string(scene) + " n=" + std::to_string(number) +
                     " clock=" + std::to_string(scene_clock(demo)));
}

void start_music(startup::Demo& demo, SceneState& state, const platform::LoadedFile& module, std::string_view name) {
  demo.machine.trace("music start file=" + std::string(name));
  // The start is traced even without a player; the test keeps an empty std::function from
  // throwing.
  if (state.music.start) state.music.start(module, name);
}

void load_and_start_music(startup::Demo& demo, SceneState& state, std::string_view name) {
  const platform::LoadedFile module = demo.machine.load_file(name);
  start_music(demo, state, module, name);
}

void stop_music(startup::Demo& demo, SceneState& state) {
  demo.machine.trace("music stop");
  if (state.music.stop) state.music.stop();
}

// The cleared frame shows entry 0 alone, so whitening that entry whitens the screen. The retrace
// wait keeps it visible before the palette returns. This overwrites target_palette.
void white_flash(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  display::read_palette(m, d.target_palette);
  // Colour 0 white, every other entry as it was read.
  display::Palette white_background = d.target_palette;
  white_background[0] = white_background[1] = white_background[2] = display::dac_max;
  display::write_palette(m, white_background);
  display::clear_frame(d);
  display::present_frame(d, m);
  display::wait_vertical_retrace(m);
  display::write_palette(m, d.target_palette);
}

bool phase_goes_on(const Phase& phase, std::uint32_t clock) {
  return phase.test == LimitTest::below ? clock < phase.limit : clock <= phase.limit;
}

// With limit 610, test below and offset 0, clock 612 gives record 609.
std::uint32_t phase_record(const Phase& phase, std::uint32_t clock) {
  // A strict limit of 0 allows no clock value at all; its single frame takes the first record.
  const std::uint32_t last_allowed =
      phase.test == LimitTest::below ? (phase.limit == 0 ? 0 : phase.limit - 1) : phase.limit;
  const std::uint32_t t = clock < last_allowed ? clock : last_allowed;
  return t < phase.record_offset ? 0 : t - phase.record_offset;
}

}  // namespace scenes
