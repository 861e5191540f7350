// The worker pool runs every part of a run exactly once, run after run, whether its workers were
// spinning or asleep when the run came, and holds its threads to processors set aside for it;
// copies in parts equal one memcpy.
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

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#endif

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

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
cpu_set_t processors_of_this_thread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  pthread_getaffinity_np(pthread_self(), sizeof set, &set);
  return set;
}

// The processors every part of a run ran on, as the sets its thread was allowed, by part.
std::vector<cpu_set_t> sets_of_parts(platform::WorkerPool& pool, int parts) {
  std::vector<cpu_set_t> sets(static_cast<std::size_t>(parts));
  auto note = [&sets](int part) {
    // Long enough that every thread takes a part.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    sets[static_cast<std::size_t>(part)] = processors_of_this_thread();
  };
  platform::run_parts(pool, parts, note);
  return sets;
}

TEST(WorkerPool, HoldsEachThreadToOneProcessorOnlyWhenTheProcessWasGivenOneEach) {
  const cpu_set_t given = processors_of_this_thread();
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &given)) cpus.push_back(cpu);
  if (cpus.size() < 3) GTEST_SKIP() << "needs three processors to set two aside";
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(cpus[0], &two);
  CPU_SET(cpus[1], &two);
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof two, &two), 0);
  {
    platform::WorkerPool pool(2);
    cpu_set_t seen;
    CPU_ZERO(&seen);
    for (const cpu_set_t& set : sets_of_parts(pool, 2)) {
      EXPECT_EQ(CPU_COUNT(&set), 1);
      CPU_OR(&seen, &seen, &set);
    }
    EXPECT_TRUE(CPU_EQUAL(&seen, &two)) << "the two threads hold one set-aside processor each";
  }
  const cpu_set_t after = processors_of_this_thread();
  EXPECT_TRUE(CPU_EQUAL(&after, &two)) << "the caller gets its processors back with the pool's end";
  {
    // Three threads on two processors, and two on the test's own three or more: nothing is held.
    platform::WorkerPool three(3);
    for (const cpu_set_t& set : sets_of_parts(three, 3)) EXPECT_TRUE(CPU_EQUAL(&set, &two));
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof given, &given), 0);
    platform::WorkerPool wider(2);
    for (const cpu_set_t& set : sets_of_parts(wider, 2)) EXPECT_TRUE(CPU_EQUAL(&set, &given));
  }
  pthread_setaffinity_np(pthread_self(), sizeof given, &given);
}
#endif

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
