// How often the music ticks: the rates the player asks the 120 Hz scheduler for, counted with a
// scheduler that runs the task by the accumulator rule.
#include <gtest/gtest.h>

#include "music/player.h"
#include "music_test_support.h"

namespace {

using namespace music;
using music_test::CardMachine;
using music_test::FakeScheduler;

struct Timed {
  CardMachine machine{""};  // no card: only the timing runs
  FakeScheduler scheduler;
  PlayerState state;
  std::vector<std::uint8_t> module;

  explicit Timed(std::uint8_t tempo) {
    MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(64));
    song.tempo = tempo;
    module = write_mxm(song).bytes;
    EXPECT_EQ(player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "t",
                          65536, find_card),
              1);
    player_start(state, 0);
  }
  // Music ticks per second over `seconds` of scheduler ticks.
  double ticks_per_second(int seconds) {
    const std::uint32_t before = state.ticks_played;
    scheduler.run(120ull * seconds);
    return static_cast<double>(state.ticks_played - before) / seconds;
  }
};

TEST(MusicTiming, StartAsksForOneCallPer65536Clocks) {
  Timed timed(125);
  ASSERT_EQ(timed.scheduler.rates.size(), 1u);
  EXPECT_EQ(timed.scheduler.rates[0], 1800u);
  EXPECT_TRUE(timed.scheduler.enabled);
  timed.scheduler.run(6);
  EXPECT_EQ(timed.scheduler.calls, 0u);
  timed.scheduler.run(1);
  EXPECT_EQ(timed.scheduler.calls, 1u) << "1800 a second runs on the 7th of 120 interrupts";
  EXPECT_EQ(timed.state.ticks_played, 1u) << "the first call is a music tick";
  EXPECT_EQ(timed.scheduler.rate, 4900u);
}

TEST(MusicTiming, TempoFromFortySixUpTicksOnEveryCallAtWholeCallsASecond) {
  struct Case {
    std::uint8_t tempo;
    std::uint32_t rate;
    double per_second;
  };
  for (Case c : {Case{125, 4900, 49}, Case{200, 7900, 79}, Case{46, 1800, 18}, Case{255, 10100, 101}}) {
    Timed timed(c.tempo);
    timed.scheduler.run(120);  // past the first call
    EXPECT_EQ(timed.scheduler.rate, c.rate) << "tempo " << int(c.tempo);
    EXPECT_NEAR(timed.ticks_per_second(60), c.per_second, 1.0 / 60) << "tempo " << int(c.tempo);
  }
}

// Below tempo 46 a tick is longer than the longest period and takes two calls. They are of equal
// length: calls of different rates would carry the scheduler's accumulator over from one to the
// other and shorten the long call by interrupts at a time.
TEST(MusicTiming, TempoThirtyTwoTicksOnEverySecondCallOfEqualLength) {
  Timed timed(32);
  EXPECT_EQ(timed.state.tick_period, 93237u);
  timed.scheduler.run(240);
  EXPECT_EQ(timed.scheduler.rate, 238636200u / 93237u) << "two calls per 93237 clocks, in hundredths";
  std::vector<std::uint32_t> ticks;
  for (int call = 0; call < 6; ++call) {
    const std::uint64_t calls = timed.scheduler.calls;
    while (timed.scheduler.calls == calls) timed.scheduler.run(1);
    EXPECT_EQ(timed.state.current_period, 46619u);
    ticks.push_back(timed.state.ticks_played);
  }
  EXPECT_EQ(ticks[5] - ticks[1], 2u) << "a tick on every second call";
  EXPECT_NE(ticks[1], ticks[2]);
  EXPECT_EQ(ticks[2], ticks[3]);
}

// 1193181 / tick_period a second, within 1%, including tempos whose second call would be
// shorter than one scheduler interrupt.
TEST(MusicTiming, SlowTemposTickAtTheirTrueRateWithinOnePercent) {
  for (int tempo = 32; tempo <= 45; ++tempo) {
    Timed timed(static_cast<std::uint8_t>(tempo));
    const double expected = 1193181.0 / (2983615 / tempo);
    const double measured = timed.ticks_per_second(600);
    EXPECT_NEAR(measured, expected, expected * 0.01) << "tempo " << tempo;
    EXPECT_LE(timed.scheduler.rate, 12000u) << "tempo " << tempo;
    EXPECT_GT(timed.scheduler.accumulator, -12000) << "tempo " << tempo << ": the accumulator runs away";
  }
}

TEST(MusicTiming, ATempoCommandChangesTheTickPeriodFromTheNextTick) {
  MxmSong song = music_test::one_channel_song({MxmCell{0, 0, 0, 0x0F, 200}, MxmCell{}});
  CardMachine machine("");
  FakeScheduler scheduler;
  PlayerState state;
  std::vector<std::uint8_t> module = write_mxm(song).bytes;
  ASSERT_EQ(player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "t",
                        65536, find_card),
            1);
  player_start(state, 0);
  scheduler.run(120 * 2);
  EXPECT_EQ(state.tick_period, 2983615u / 200);
  EXPECT_EQ(scheduler.rate, 7900u);
}

TEST(MusicTiming, SpeedThreeAtTempo200GivesARowEveryThreeTicks) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(64), 3);
  song.tempo = 200;
  CardMachine machine("");
  FakeScheduler scheduler;
  PlayerState state;
  std::vector<std::uint8_t> module = write_mxm(song).bytes;
  ASSERT_EQ(player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "t",
                        65536, find_card),
            1);
  player_start(state, 0);
  scheduler.run(120 * 10 + 1);
  // 79 ticks a second after the first call at 1/18 s: rows at ticks 1, 4, 7, ...
  const std::uint32_t ticks = state.ticks_played;
  EXPECT_EQ(state.row, ((ticks - 1) / 3) % 64);
}

}  // namespace
