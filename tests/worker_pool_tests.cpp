// The worker pool runs every part of a run exactly once, run after run, whether its workers were
// spinning or asleep when the run came; copies in parts equal one memcpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/part_runner.h"
#include "platform/worker_pool.h"
#include "lanes_in_turn.h"

namespace {

struct PoolCase {
  int threads, parts;
};

TEST(WorkerPool, RunsEveryPartOnceInEveryRun) {
  // 150 parts are taken in several batches.
  const PoolCase cases[] = {{1, 1}, {1, 5}, {2, 1}, {2, 2}, {3, 7}, {4, 4}, {4, 2}, {8, 3}, {8, 17}, {3, 150}};
  for (const PoolCase& c : cases) {
    platform::WorkerPool pool(c.threads);
    EXPECT_EQ(pool.lanes(), c.threads);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.parts));
    auto count = [&runs](int part) { runs[static_cast<std::size_t>(part)].fetch_add(1, std::memory_order_relaxed); };
    constexpr int repeats = 300;
    for (int r = 0; r < repeats; ++r) {
      // Now and then long enough apart that the workers have gone to sleep.
      if (r % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      platform::run_parts(pool, c.parts, count);
    }
    for (int part = 0; part < c.parts; ++part)
      EXPECT_EQ(runs[static_cast<std::size_t>(part)].load(), repeats)
          << c.threads << " threads, " << c.parts << " parts: part " << part;
  }
}

TEST(WorkerPool, ARunReturnsOnlyOnceEveryPartHasWritten) {
  platform::WorkerPool pool(4);
  std::vector<int> written(4);
  for (int r = 1; r <= 200; ++r) {
    auto write = [&written, r](int part) {
      // Parts of uneven length, so that the caller's own part is not always the last to end.
      if (part == r % 4) std::this_thread::sleep_for(std::chrono::microseconds(50));
      written[static_cast<std::size_t>(part)] = r;
    };
    platform::run_parts(pool, 4, write);
    for (int part = 0; part < 4; ++part) ASSERT_EQ(written[static_cast<std::size_t>(part)], r) << "run " << r;
  }
}

TEST(WorkerPool, DefaultsToTheMachinesCoresAtMostEight) {
  const int expected = static_cast<int>(std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u));
  EXPECT_EQ(platform::default_thread_count(), expected);
  EXPECT_EQ(platform::WorkerPool(0).lanes(), expected);
}

using test_support::LanesInTurn;

TEST(CopyInParts, EqualsOneCopyAndWritesNothingPastTheEnd) {
  const std::size_t sizes[] = {0, 1, 63, 64, 65, 1000, 64000 + 13, 1280 * 1024};
  for (const int lanes : {1, 2, 3, 8}) {
    for (const std::size_t bytes : sizes) {
      std::vector<std::uint8_t> from(bytes), to(bytes + 64, 0xEE);
      for (std::size_t i = 0; i < bytes; ++i) from[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
      LanesInTurn runner(lanes);
      platform::copy_in_parts(runner, to.data(), from.data(), bytes);
      EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin())) << lanes << " lanes, " << bytes << " bytes";
      for (std::size_t i = bytes; i < to.size(); ++i) ASSERT_EQ(to[i], 0xEE) << lanes << " lanes, " << bytes << " bytes";
    }
  }
}

}  // namespace
