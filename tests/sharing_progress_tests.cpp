/*
 * Checks the progress line of a video render against exact strings. The time done and the length
 * are passed as machine time, made from seconds with pit_clock_hz, while the elapsed time stays in
 * seconds.
 */
#include <gtest/gtest.h>

#include "platform/render_progress.h"

namespace {

using platform::pit_clock_hz;

TEST(SharingProgress, TheLineGivesTheTimelineInPercentAndTheTimeLeftAtTheRateSoFar) {
  struct Case {
    double done, length, elapsed;
    const char* line;
  };
  // The time left scales the elapsed time by what remains: 43 of 430 s done in 10 s leaves 387 s
  // at 4.3 s per second, so 90 s. A position past the end is shown as the end.
  const Case cases[] = {
      {0, 430, 0, "zephyra: video   0% (0.0 s of 430.0 s), estimating the time left"},
      {2, 430, 5, "zephyra: video   0% (2.0 s of 430.0 s), estimating the time left"},  // under 1%
      {100, 200, 0.5, "zephyra: video  50% (100.0 s of 200.0 s), estimating the time left"},  // under a second
      {215, 430, 30, "zephyra: video  50% (215.0 s of 430.0 s), about 30 s left"},
      {43, 430, 10, "zephyra: video  10% (43.0 s of 430.0 s), about 1 min 30 s left"},
      {10, 1000, 120, "zephyra: video   1% (10.0 s of 1000.0 s), about 3 h 18 min left"},
      {25, 20, 9, "zephyra: video 100% (20.0 s of 20.0 s), about 0 s left"},  // a run past its end
  };
  for (const Case& c : cases) {
    const auto machine = [](double s) { return static_cast<platform::MachineTime>(s * pit_clock_hz); };
    EXPECT_EQ(platform::progress_line(machine(c.done), machine(c.length), c.elapsed), c.line);
  }
}

}  // namespace
