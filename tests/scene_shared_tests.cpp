/*
 * Checks the phase timing that scenes share and the white flash, all on a fake machine. The record
 * and limit tests hand made-up phases and clock values straight to the helpers. The loop tests go
 * through PhaseBench: a frame waits for a retrace, the retrace callback moves the scene clock, and
 * run_phase reads that clock to choose the next record or to stop, so a frame that did not wait
 * would leave the clock standing. The flash test puts its own callback on the retrace to catch
 * what the screen held at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/palette_ops.h"
#include "display/video.h"
#include "fake_machine.h"
#include "scenes/scene_ops.h"
#include "startup/demo.h"

namespace {

using scenes::LimitTest;
using scenes::Phase;
using scenes::PhaseFrame;
using test_support::FakeMachine;

// Compared with the whole console output, so the quotes and the line feed before the carriage
// return count too.
const std::string closing_message = "\"Zephyra\" a demo made by Cold Harbor for the Q7 party (1996)\n\r";

// --- The record a frame reads ---

struct RecordCase {
  const char* what;
  Phase phase;
  std::uint32_t clock;
  // The clock is held to the last value the limit allows, then the offset is taken off: 2000 -
  // 1604 = 396, while 4152 is cut to 4151 and gives 2547.
  std::uint32_t record;
};

// A strict limit of 0 allows no clock value, and 0 - 1 would wrap in an unsigned number; that case
// and the one before the offset pin the record at 0.
TEST(PhaseRecord, FollowsTheClockAndStopsAtTheLastValueTheLimitAllows) {
  const RecordCase cases[] = {
      {"inside an at-most phase", {"s", 1, 396, LimitTest::at_most}, 200, 200},
      {"at an at-most limit", {"s", 1, 396, LimitTest::at_most}, 396, 396},
      {"a tick past an at-most limit", {"s", 1, 396, LimitTest::at_most}, 397, 396},
      {"inside a strict phase", {"s", 1, 1050, LimitTest::below}, 1049, 1049},
      {"at a strict limit", {"s", 1, 1050, LimitTest::below}, 1050, 1049},
      {"a tick past a strict limit", {"s", 1, 1050, LimitTest::below}, 1051, 1049},
      {"a strict limit of 0", {"s", 1, 0, LimitTest::below}, 3, 0},
      {"counted from an offset", {"s", 20, 4151, LimitTest::at_most, 1604}, 2000, 396},
      {"from an offset, past the limit", {"s", 20, 4151, LimitTest::at_most, 1604}, 4152, 2547},
      {"before its offset", {"s", 20, 4151, LimitTest::at_most, 1604}, 1000, 0},
  };
  for (const RecordCase& c : cases) EXPECT_EQ(scenes::phase_record(c.phase, c.clock), c.record) << c.what;
}

TEST(PhaseLimit, StrictPhasesEndAtTheLimitAndOthersOneTickLater) {
  const Phase strict{"s", 1, 1050, LimitTest::below};
  const Phase at_most{"s", 2, 1170, LimitTest::at_most};
  EXPECT_TRUE(scenes::phase_goes_on(strict, 1049));
  EXPECT_FALSE(scenes::phase_goes_on(strict, 1050));
  EXPECT_TRUE(scenes::phase_goes_on(at_most, 1170));
  EXPECT_FALSE(scenes::phase_goes_on(at_most, 1171));
}

// --- The frame loop ---

// A demo on the fake machine whose clock moves by `ticks_per_frame` at every retrace, as a machine
// that draws a frame in that many ticks would see it.
struct PhaseBench {
  // The callback keeps `this`, so a bench must stay where it was built.
  explicit PhaseBench(std::uint32_t ticks_per_frame) : demo(machine) {
    machine.on_retrace = [this, ticks_per_frame] {
      demo.scheduler.set_scene_clock(demo.scheduler.scene_clock() + ticks_per_frame);
    };
  }
  // Runs the phase from `start`; every frame notes its record and waits for one retrace.
  std::vector<std::uint32_t> run(const Phase& phase, std::uint32_t start) {
    demo.scheduler.set_scene_clock(start);
    std::vector<std::uint32_t> records;
    scenes::run_phase(demo, phase, [&](PhaseFrame f) {
      records.push_back(f.record);
      machine.wait_retrace_start();
    });
    return records;
  }
  // Declared before `demo`, because members are built in this order and the demo is constructed on
  // the machine.
  FakeMachine machine;
  startup::Demo demo;
};

TEST(RunPhase, AMachineThatDrawsEveryTickShowsEveryRecordOnce) {
  PhaseBench bench(1);
  const std::vector<std::uint32_t> records = bench.run({"pair_scene", 1, 396, LimitTest::at_most}, 0);
  ASSERT_EQ(records.size(), 397u);
  for (std::uint32_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], i);
  // Comparing the whole list also shows that the phase is traced once, not once a frame.
  EXPECT_EQ(bench.machine.trace_lines, std::vector<std::string>{"phase scene=pair_scene n=1 clock=0"});
}

TEST(RunPhase, ASlowMachineSkipsRecordsButEndsAtTheSameClock) {
  PhaseBench bench(7);
  const std::vector<std::uint32_t> records = bench.run({"trio_scene", 1, 1050, LimitTest::below}, 0);
  // 150 frames of 7 ticks bring the clock to 1050, which the strict limit refuses; the last frame
  // drawn is 149 * 7 = 1043.
  ASSERT_EQ(records.size(), 150u);  // clocks 0, 7, ... 1043
  EXPECT_EQ(records.front(), 0u);
  EXPECT_EQ(records.back(), 1043u);
  EXPECT_EQ(bench.demo.scheduler.scene_clock(), 1050u);
}

TEST(RunPhase, APhaseThatStartsPastItsLimitShowsExactlyOneFrameOfItsLastRecord) {
  // At most 1170 and below 1171 allow the same clock values, so both phases must show record 1170
  // when they start at 1300.
  for (const Phase& phase : {Phase{"s", 3, 1170, LimitTest::at_most}, Phase{"s", 3, 1171, LimitTest::below}}) {
    PhaseBench bench(1);
    const std::vector<std::uint32_t> records = bench.run(phase, 1300);
    EXPECT_EQ(records, std::vector<std::uint32_t>{1170});
    EXPECT_EQ(bench.machine.trace_lines.back(), "phase scene=s n=3 clock=1300");
  }
}

TEST(RunPhase, EscapeAfterAFrameEndsTheProgramThroughShutdown) {
  PhaseBench bench(1);
  // The key is set before the phase starts, and still one frame is drawn: the loop looks at the
  // key after the frame.
  bench.machine.set_last_key(scenes::escape_scan_code);
  std::uint32_t frames = 0;
  try {
    scenes::run_phase(bench.demo, {"skull_scene", 1, 500, LimitTest::at_most}, [&](PhaseFrame) {
      ++frames;
      bench.machine.wait_retrace_start();
    });
    FAIL() << "the phase went on after Escape";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(frames, 1u);
  EXPECT_EQ(bench.machine.console, closing_message);
  EXPECT_EQ(bench.machine.video_mode, platform::text_mode_3);
}

TEST(RunPhase, OtherKeysDoNotEndThePhase) {
  PhaseBench bench(1);
  bench.machine.set_last_key(0x3B);  // F1
  EXPECT_EQ(bench.run({"s", 1, 9, LimitTest::at_most}, 0).size(), 10u);
  EXPECT_EQ(bench.machine.console, "");
}

// --- The white flash ---

TEST(WhiteFlash, ShowsOneWhiteFrameAndPutsThePaletteBack) {
  for (int choice : {1, 3}) {
    FakeMachine machine;
    startup::Demo demo(machine);
    display::Display& d = demo.display;
    d.resolution_choice = choice;
    display::set_video_mode(d, machine);
    display::allocate_frame_buffer(d, machine);
    // Filled with a colour other than 0, so an all-0 screen at the retrace can only come from the
    // flash.
    std::memset(d.frame_buffer, 9, d.geometry.frame_bytes());
    display::Palette scene_colours;
    // Keeps each component in 0..63. Colour 0 becomes 0, 7, 14, so turning it white is a change
    // the test can see.
    for (std::size_t i = 0; i < scene_colours.size(); ++i) scene_colours[i] = static_cast<std::uint8_t>(i * 7 % 64);
    display::write_palette(machine, scene_colours);

    std::vector<display::Palette> dac_at_retrace;
    bool screen_all_colour_0 = false;
    machine.on_retrace = [&] {
      // Copied inside the retrace, since the old palette is back by the time white_flash returns.
      dac_at_retrace.push_back(machine.dac);
      const std::uint8_t* screen = machine.screen();
      screen_all_colour_0 = std::all_of(screen, screen + d.geometry.frame_bytes(), [](std::uint8_t p) { return p == 0; });
    };
    scenes::white_flash(demo);

    ASSERT_EQ(dac_at_retrace.size(), 1u) << "one retrace, choice " << choice;
    display::Palette expected_flash = scene_colours;
    // Only colour 0 turns white; with the whole screen set to colour 0, that is enough for a white
    // frame.
    expected_flash[0] = expected_flash[1] = expected_flash[2] = 63;
    EXPECT_EQ(dac_at_retrace[0], expected_flash) << "choice " << choice;
    EXPECT_TRUE(screen_all_colour_0) << "choice " << choice;
    EXPECT_EQ(machine.dac, scene_colours) << "choice " << choice;
    // The test never fills target_palette itself, so the scene's colours must have got there
    // during the flash.
    EXPECT_EQ(d.target_palette, scene_colours) << "choice " << choice;
  }
}

}  // namespace
