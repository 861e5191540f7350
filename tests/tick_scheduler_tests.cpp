/*
 * Checks how TickScheduler shares a 120 Hz tick between a scene clock, a music task and the
 * system's own handler. Most tests call tick() by hand through SchedulerRig, so exact call counts
 * can be expected from Counter. The last one installs the scheduler on a headless host and lets
 * machine time drive it, then removes it again.
 */
#include "startup/tick_scheduler.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"

namespace {

using startup::TickScheduler;

struct Counter {
  int calls = 0;
  // Static, so it fits a plain function pointer; self must point to a live Counter.
  static void count(void* self) { ++static_cast<Counter*>(self)->calls; }
};

// A headless machine whose own system handler counts its calls.
struct SchedulerRig {
  // Members initialise in this order: host needs options, and scheduler needs host.
  platform::Options options;
  platform::HeadlessHost host{options, platform::HostFacts{}};
  Counter system_calls;
  TickScheduler scheduler{host};

  SchedulerRig() {
    // The handler keeps the address of system_calls, so a copied rig would still count into the
    // original.
    host.set_irq_handler(0, platform::IrqHandler{&Counter::count, &system_calls});
    scheduler.prepare_scheduler();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) scheduler.tick();
  }
};

TEST(TickScheduler, CountsEachTaskByItsRate) {
  struct Case {
    int ticks;
    std::uint32_t scene_clock;
    int system_calls;
  };
  // Expected counts round down: 12 ticks give 12 * 70 / 120 = 7 scene clocks and 12 * 18.2 / 120 =
  // 1.82, so 1 system call.
  for (Case c : {Case{1, 0, 0}, Case{2, 1, 0}, Case{12, 7, 1}, Case{60, 35, 9}, Case{120, 70, 18}, Case{1200, 700, 182}}) {
    SchedulerRig rig;
    rig.ticks(c.ticks);
    EXPECT_EQ(rig.scheduler.scene_clock(), c.scene_clock) << c.ticks << " ticks";
    EXPECT_EQ(rig.system_calls.calls, c.system_calls) << c.ticks << " ticks";
  }
}

TEST(TickScheduler, CallsTheMusicTaskAtItsRateAndNeverTwiceInOneTick) {
  struct Case {
    std::uint32_t rate;
    int ticks;
    int calls;
  };
  // Rates are in hundredths of a hertz: 1800 over 120 ticks gives 120 * 1800 / 12000 = 18 calls.
  // From 12000 up, the count stays at one per tick.
  for (Case c : {Case{1800, 120, 18}, Case{4900, 120, 49}, Case{7900, 1200, 790}, Case{12000, 50, 50}, Case{155700, 50, 50}}) {
    SchedulerRig rig;
    Counter music;
    rig.scheduler.set_music_task(&Counter::count, &music, c.rate);
    rig.ticks(c.ticks);
    EXPECT_EQ(music.calls, c.calls) << "rate " << c.rate;
  }
}

TEST(TickScheduler, DisablingTheMusicTaskKeepsItsAccumulator) {
  SchedulerRig rig;
  Counter music;
  rig.scheduler.set_music_task(&Counter::count, &music, 1800);
  rig.ticks(5);
  const std::int32_t before = rig.scheduler.music_task().accumulator;
  rig.scheduler.disable_music_task();
  rig.ticks(30);
  EXPECT_EQ(rig.scheduler.music_task().accumulator, before);
  EXPECT_EQ(music.calls, 0);
  rig.scheduler.set_music_task(&Counter::count, &music, 1800);
  // The first 5 ticks left 0.75 of a call pending. Without it, 115 ticks would give only 17.
  rig.ticks(115);
  EXPECT_EQ(music.calls, 18);  // 120 enabled ticks in all
}

TEST(TickScheduler, RunsOnTheTimerAt120HzOnceInstalledAndGivesTheTimerBack) {
  platform::Options options;
  options.echo_console = false;
  platform::HeadlessHost host(options, platform::HostFacts{});
  TickScheduler scheduler(host);
  scheduler.prepare_scheduler();
  scheduler.install_scheduler();
  const platform::MachineTime start = host.now();
  // One second of machine time: 120 ticks of 9943 clocks, so 70 scene clocks.
  while (host.now() < start + 120 * 9943) host.idle();
  EXPECT_EQ(scheduler.scene_clock(), 70u);
  const std::uint64_t bios_before = host.bios_ticks();
  EXPECT_GE(bios_before, 18u);
  scheduler.remove_scheduler();
  const platform::MachineTime removed = host.now();
  while (host.now() < removed + 10 * 65536) host.idle();
  // Back at 18.2 Hz the system handler gets every tick and the scene clock stands still.
  EXPECT_EQ(host.bios_ticks() - bios_before, 10u);
  EXPECT_EQ(scheduler.scene_clock(), 70u);
}

}  // namespace
