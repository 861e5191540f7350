// The operations every scene shares: the clock, the Escape rule, the frame loop of a phase, the
// music changes and the white flash.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "scenes/scene_state.h"
#include "startup/demo.h"

namespace scenes {

inline constexpr std::uint8_t escape_scan_code = 0x01;

inline std::uint32_t scene_clock(const startup::Demo& demo) { return demo.scheduler.scene_clock(); }
// Scenes only ever write 0: at their start and at the phase boundaries they name.
inline void reset_scene_clock(startup::Demo& demo) { demo.scheduler.set_scene_clock(0); }

// Ends the whole program through shutdown when the last key pressed was Escape.
void test_escape(startup::Demo& demo);

// "phase scene=NAME n=N clock=C" with the clock as it stands.
void trace_phase(startup::Demo& demo, std::string_view scene, int number);

// Traces the start and hands the module to the player. The module's block stays allocated while
// it plays.
void start_music(startup::Demo& demo, SceneState& state, const platform::LoadedFile& module, std::string_view name);
// load_file, then start_music.
void load_and_start_music(startup::Demo& demo, SceneState& state, std::string_view name);
void stop_music(startup::Demo& demo, SceneState& state);

// One completely white frame, then the palette as it was.
void white_flash(startup::Demo& demo);

// How a phase compares the clock with its limit at the end of each frame.
enum class LimitTest {
  below,    // goes on while the clock is below the limit
  at_most,  // goes on while the clock is at most the limit
};

struct Phase {
  std::string_view scene;
  int number = 0;
  std::uint32_t limit = 0;
  LimitTest test = LimitTest::at_most;
  std::uint32_t record_offset = 0;  // record index = clock - offset, for phases that count from one
};

// What one frame of a phase works from: the clock it read and the record that clock selects.
struct PhaseFrame {
  std::uint32_t clock;
  std::uint32_t record;
};

bool phase_goes_on(const Phase& phase, std::uint32_t clock);

// The record of a clock value. A frame may begin a tick past the limit (the limit test came at the
// end of the frame before); its index stops at the last clock value the limit allows, so that the
// frame repeats the phase's last pose instead of reading past the phase's table.
std::uint32_t phase_record(const Phase& phase, std::uint32_t clock);

// The frame loop of a phase. Each pass reads the clock once, runs the frame (which sets the
// record's fields, draws, presents, waits for the retrace and fades), then the Escape test, then
// reads the clock again for the limit. A phase therefore always shows at least one frame. The
// frame must wait for a retrace: this loop itself never idles.
template <class Frame>
void run_phase(startup::Demo& demo, const Phase& phase, Frame&& frame) {
  trace_phase(demo, phase.scene, phase.number);
  do {
    const std::uint32_t t = scene_clock(demo);
    frame(PhaseFrame{t, phase_record(phase, t)});
    test_escape(demo);
  } while (phase_goes_on(phase, scene_clock(demo)));
}

}  // namespace scenes
