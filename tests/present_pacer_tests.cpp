#include "platform/present_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Nanoseconds;
constexpr Nanoseconds ms = 1'000'000;

TEST(PresentPacer, ATimerKeepsItsDeadlinesOnTheGridAndSkipsThosePassedWithoutABurst) {
  // 70 Hz from 1000 ms with a 1 ms delay: deadline k at 1001 ms + k * 14.2857 ms.
  auto pacer = platform::PresentPacer::timer(70, 1000 * ms, 1 * ms);
  EXPECT_FALSE(pacer.follows_vsync());
  EXPECT_EQ(pacer.deadline(), 1001 * ms);
  pacer.pass(1001 * ms);
  EXPECT_EQ(pacer.deadline(), 1001 * ms + 1'000'000'000 / 70);
  pacer.pass(1001 * ms + 3 * ms);  // served a little late: the grid does not move
  EXPECT_EQ(pacer.deadline(), 1001 * ms + 1'000'000'000 / 70);
  pacer.pass(1001 * ms + 50 * ms);  // woke 50 ms late: the next deadline ahead, k = 4
  EXPECT_EQ(pacer.deadline(), 1001 * ms + 4 * 1'000'000'000LL / 70);
  // A hundred seconds on, deadline 7000 falls exactly on its second: no drift.
  pacer.pass(1001 * ms + 99'999 * ms);
  EXPECT_EQ(pacer.deadline(), 1001 * ms + 100'000 * ms);
}

TEST(PresentPacer, WithVsyncTheNextDeadlineComesBeforeTheNextRefreshByTheDrawingTime) {
  auto pacer = platform::PresentPacer::vsync(60, 0);
  EXPECT_TRUE(pacer.follows_vsync());
  const Nanoseconds period = 1'000'000'000 / 60;
  pacer.refreshed(100 * ms, 3 * ms);  // drawing 3 ms and the 2 ms margin
  EXPECT_EQ(pacer.deadline(), 100 * ms + period - 5 * ms);
  // A quick drawing lowers the lead slowly; a slow one raises it at once, up to half a refresh.
  pacer.refreshed(200 * ms, 0);
  EXPECT_EQ(pacer.deadline(), 200 * ms + period - (5 * ms - 100'000));
  pacer.refreshed(300 * ms, 30 * ms);
  EXPECT_EQ(pacer.deadline(), 300 * ms + period - period / 2);
  // Nothing new to show for a while: the refresh keeps its phase.
  pacer.pass(pacer.deadline() + 2 * period + 1);
  EXPECT_EQ(pacer.deadline(), 300 * ms + period - period / 2 + 3 * period);
}

TEST(PresentPacer, PresentsWaitForTheRefreshWhenMostIntervalsLastOne) {
  struct Case {
    std::vector<Nanoseconds> intervals;
    int refresh_hz;
    bool waits;
  };
  const Case cases[] = {
      {{16 * ms, 17 * ms, 16 * ms, 17 * ms, 16 * ms}, 60, true},
      {{1 * ms, 1 * ms, 2 * ms, 1 * ms, 1 * ms}, 60, false},
      {{1 * ms, 33 * ms, 1 * ms, 1 * ms, 40 * ms}, 60, false},  // a few slow presents are no vsync
      {{7 * ms, 7 * ms, 7 * ms}, 144, true},
      {{16 * ms, 16 * ms}, 0, false},  // no rate: nothing to follow
      {{}, 60, false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::presents_wait_for_refresh(c.intervals, c.refresh_hz), c.waits);
}

}  // namespace
