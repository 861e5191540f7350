#include "startup/scene_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless_host.h"
#include "recording_machine.h"

namespace {

// The calls from the last one named `first` on.
std::vector<std::string> calls_from(const std::vector<std::string>& calls, const std::string& first) {
  const auto last = std::find(calls.rbegin(), calls.rend(), first);
  return last == calls.rend() ? std::vector<std::string>{} : std::vector<std::string>(std::prev(last.base()), calls.end());
}

TEST(SceneRunner, ShutdownRestoresTheScreenAndTheTimerInOrder) {
  platform::Options options;
  options.echo_console = false;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  platform::HeadlessHost host(options, platform::HostFacts{});
  test_support::RecordingMachine recorder(host);
  const int code = host.run([&](platform::Machine&) {
    startup::Demo demo(recorder);
    startup::run_scenes(demo);
  });
  EXPECT_EQ(code, 0);
  // The scheduler took the timer at 120 Hz after the menu ...
  const auto installed = calls_from(recorder.calls, "program_timer 52 9943");
  ASSERT_FALSE(installed.empty());
  // ... and shutdown gives everything back: the window, text mode, the message, the handler,
  // then the 18.2 Hz rate.
  const std::vector<std::string> expected = {
      "close_video_window",
      "bios_set_mode 3",
      "dos_print \"Zephyra\" a demo made by Cold Harbor for the Q7 party (1996)\n\r",
      "set_irq_handler",
      "disable_interrupts",
      "program_timer 54 0",
      "enable_interrupts",
  };
  EXPECT_EQ(calls_from(recorder.calls, "close_video_window"), expected);
  // The system timer runs the BIOS clock again.
  const std::uint64_t before = host.bios_ticks();
  for (int i = 0; i < 100; ++i) host.idle();
  EXPECT_GT(host.bios_ticks(), before);
}

TEST(SceneRunner, AStopRequestEndsThroughShutdownWithTheClosingMessage) {
  platform::Options options;
  options.echo_console = false;
  options.until = platform::pit_clock_hz / 2;
  platform::HeadlessHost host(options, platform::HostFacts{});
  const int code = host.run([](platform::Machine& m) {
    startup::Demo demo(m);
    // A scene that would wait for ever.
    demo.scheduler.prepare_scheduler();
    demo.scheduler.install_scheduler();
    try {
      for (;;) m.wait_retrace_start();
    } catch (const platform::StopRequest&) {
      startup::shutdown(demo);
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_NE(host.console_output().find("\"Zephyra\" a demo made by Cold Harbor"), std::string::npos);
  EXPECT_EQ(host.now(), platform::retrace_edge(35));  // the first retrace at or after 0.5 s
}

}  // namespace
