/*
 * Checks the machine's DOS, BIOS and hardware behaviour, mostly by running small lambdas as
 * programs on a freshly built headless host. run_program returns the exit code, and the tests then
 * read console text, video mode or captured output from outside; pixels and times are gathered
 * while the program runs. Palette, environment and memory-size checks call the host directly
 * without a run. Mouse input needs PressableHost, which opens the protected button calls, and the
 * retrace and pointer checks need no host at all.
 */
#include "platform/machine_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/headless/headless_host.h"

namespace {

using platform::HeadlessHost;

int run_program(HeadlessHost& host, const std::function<void(platform::Machine&)>& program) { return host.run(program); }

// Makes the zero bytes visible, so that a whole block compares with one literal: "A=1" and two
// zeros become "A=1||".
std::string block_strings(const std::vector<std::uint8_t>& block) {
  std::string text;
  for (std::uint8_t c : block) text += c == 0 ? '|' : static_cast<char>(c);
  return text;
}

TEST(MachineCore, ConsoleConvertsCodePage437AndTheProgramsLineEnds) {
  platform::Options options;
  options.echo_console = false;
  HeadlessHost host(options, platform::HostFacts{});
  // The dollar sign ends a DOS string, so nothing after it may appear. The space after \xFE also
  // ends the hex escape in the literal.
  run_program(host, [](platform::Machine& m) { m.dos_print("    \xFE one\n\rtwo$not printed"); });
  EXPECT_EQ(host.console_output(), "    \u25A0 one\ntwo");
}

// Valgrind cannot toggle the flags, so under it the probe must be passed on request; an emulated
// old processor still fails whatever the environment says.
TEST(MachineCore, TheFlagsProbePassesUntriedOnlyWhenTheEnvironmentAsks) {
  struct Case {
    const char* variable;  // nullptr: unset
    bool skip;
  };
  for (const Case c : {Case{nullptr, false}, Case{"1", true}, Case{"0", false}, Case{"yes", false}}) {
    // The unset case has to clear the variable, as the case before it or the shell that started
    // the tests may have set it.
    if (c.variable)
      setenv(platform::skip_cpu_probe_variable, c.variable, 1);
    else
      unsetenv(platform::skip_cpu_probe_variable);
    EXPECT_EQ(platform::read_host_facts().skip_flags_probe, c.skip) << (c.variable ? c.variable : "unset");
  }
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // run later.
  unsetenv(platform::skip_cpu_probe_variable);

  platform::Options options;
  options.echo_console = false;
  platform::HostFacts facts;
  facts.skip_flags_probe = true;
  // Bit 18 of EFLAGS, which a 486 lets a program toggle and a 386 does not.
  constexpr std::uint32_t alignment_check = 1u << 18;
  {
    HeadlessHost host(options, facts);
    EXPECT_EQ(host.probe_flags(alignment_check), alignment_check);
  }
  // skip_flags_probe is still true in these facts, so the 0 below shows that a failing processor
  // outranks the request to skip.
  facts.processor_passes = false;
  HeadlessHost old(options, facts);
  EXPECT_EQ(old.probe_flags(alignment_check), 0u);
}

TEST(MachineCore, PrintingInAGraphicsModeDrawsInColour7AtTheCursor) {
  platform::Options options;
  options.echo_console = false;
  HeadlessHost host(options, platform::HostFacts{});
  std::vector<std::uint8_t> screen;
  run_program(host, [&](platform::Machine& m) {
    m.bios_set_mode(platform::vga_mode_13);
    m.bios_set_cursor(0, 0);
    m.dos_print("M$");
    // The 320 x 200 = 64000 pixels are copied inside the program, so the checks do not depend on
    // what happens to video memory once it ends.
    screen.assign(m.vga_memory(), m.vga_memory() + 64000);
  });
  int ink = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t p = screen[static_cast<std::size_t>(y) * 320 + x];
      if (p == 0) continue;
      EXPECT_EQ(p, 7);
      EXPECT_TRUE(x < 8 && y < 8) << "ink outside the first cell at " << x << "," << y;
      ++ink;
    }
  // A blank screen would pass every check in the loop, so this makes sure that a glyph was drawn
  // at all.
  EXPECT_GT(ink, 8);
}

// In a graphics mode an unfinished line gets its line end on the terminal when the program waits
// or goes back to text mode. A line the program ended itself gets no second one, and a text-mode
// prompt stays open so that the answer follows it.
TEST(MachineCore, TheTerminalCopyOfGraphicsModeTextEndsItsLineWhenTheProgramWaits) {
  struct Case {
    const char* what;
    std::function<void(platform::Machine&)> program;
    std::string terminal;
  };
  const Case cases[] = {
      {"a pause's text, then a wait",
       [](platform::Machine& m) {
         m.bios_set_mode(platform::vga_mode_13);
         m.dos_print(" Mem Libre :$");
         m.dos_print_char('4');
         m.dos_print_char('2');
         // The wait closes the line built from three prints, " Mem Libre :" then 4 then 2, so the
         // next print starts a new one.
         m.idle();
         m.dos_print(" Mem Libre :7$");
         m.wait_retrace_start();
       },
       " Mem Libre :42\n Mem Libre :7\n"},
      {"graphics text ended by the program itself",
       [](platform::Machine& m) {
         m.bios_set_mode(platform::vga_mode_13);
         m.dos_print("line\n\r$");
         m.idle();
       },
       "line\n"},
      {"graphics text, then the text screen without a wait",
       [](platform::Machine& m) {
         m.bios_set_mode(platform::vga_mode_13);
         m.dos_print("pause$");
         m.bios_set_mode(platform::text_mode_3);
         m.dos_print("bye\n\r$");
       },
       "pause\nbye\n"},
      {"a text-mode prompt keeps its line open",
       [](platform::Machine& m) {
         m.dos_print("Go on? $");
         m.idle();
         m.dos_print("yes\n\r$");
       },
       "Go on? yes\n"},
  };
  for (const Case& c : cases) {
    // echo_console keeps its default here, because the echoed copy on stdout is the thing under
    // test.
    platform::Options options;
    HeadlessHost host(options, platform::HostFacts{});
    // Capture starts after the host is built and ends before it is destroyed, so only what the run
    // itself writes is compared.
    testing::internal::CaptureStdout();
    run_program(host, c.program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.terminal) << c.what;
  }
}

TEST(MachineCore, FailuresEndWithExitCode1AndAOneLineMessage) {
  struct Case {
    const char* what;
    std::function<void(platform::Machine&)> program;
    std::string says;
  };
  // The refused buffer asks for 1 << 30 bytes, or 1073741824, against a default arena of 64 MiB,
  // or 67108864; both numbers must appear in the message.
  const Case cases[] = {
      {"fatal error", [](platform::Machine& m) { m.fatal_error("    \xFE broken\n\r$"); }, "broken"},
      {"refused buffer", [](platform::Machine& m) { m.alloc_required(1u << 30, "frame buffer"); },
       "Out of memory: frame buffer needs 1073741824 bytes, the largest free block is 67108864 bytes."},
      {"missing file", [](platform::Machine& m) { m.load_file("data\\nothere.scf"); }, "File Not Found : DATA\\NOTHERE.SCF"},
  };
  for (const Case& c : cases) {
    platform::Options options;
  options.echo_console = false;
    HeadlessHost host(options, platform::HostFacts{});
    // The failure comes back as run's return value; it neither ends the test process nor escapes
    // as an exception.
    EXPECT_EQ(run_program(host, c.program), 1) << c.what;
    EXPECT_NE(host.console_output().find(c.says), std::string::npos) << c.what << ": " << host.console_output();
    // Exactly one line end means that the message is a single line and that nothing else was
    // printed after it.
    EXPECT_EQ(std::count(host.console_output().begin(), host.console_output().end(), '\n'), 1) << c.what;
    EXPECT_EQ(host.current_mode(), platform::text_mode_3) << c.what;
  }
}

TEST(MachineCore, ReleasingWithNoBlockHeldStopsTheProgram) {
  platform::Options options;
  options.echo_console = false;
  HeadlessHost host(options, platform::HostFacts{});
  bool went_on = false;
  EXPECT_EQ(run_program(host, [&](platform::Machine& m) {
              m.free_last_block();
              // Reached only if free_last_block returns, so the flag tells a program stopped at
              // the call from one that merely ends with code 1.
              went_on = true;
            }),
            1);
  EXPECT_FALSE(went_on);
}

TEST(MachineCore, TheDacKeepsSixBitsAndWrapsAfterEntry255) {
  platform::Options options;
  options.echo_console = false;
  HeadlessHost host(options, platform::HostFacts{});
  const std::uint8_t two[6] = {0xFF, 64, 63, 1, 2, 3};
  // The count is in entries of three bytes. The first three go to entry 255, where the low six
  // bits of 0xFF, 64 and 63 leave 63, 0 and 63; the next three wrap to entry 0.
  host.dac_write(255, two, 2);
  std::uint8_t back[6] = {};
  host.dac_read(255, back, 1);
  host.dac_read(0, back + 3, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 6), (std::vector<std::uint8_t>{63, 0, 63, 1, 2, 3}));
}

TEST(MachineCore, RetraceBitIsSetForTwoLinesAtEachOf70EdgesASecond) {
  // The retrace includes its edge and excludes the tick at edge + retrace_length. Edges 69 and 70
  // lie on either side of a full second.
  for (std::uint64_t k : {0ull, 1ull, 69ull, 70ull, 12345ull}) {
    const platform::MachineTime edge = platform::retrace_edge(k);
    EXPECT_TRUE(platform::MachineCore::in_retrace(edge)) << k;
    EXPECT_TRUE(platform::MachineCore::in_retrace(edge + platform::retrace_length - 1)) << k;
    EXPECT_FALSE(platform::MachineCore::in_retrace(edge + platform::retrace_length)) << k;
  }
}

TEST(MachineCore, EnvironmentIsLaidOutAsDosKeepsItWithTheCardAnnounced) {
  platform::HostFacts facts;
  facts.environment = {"PATH=/bin", "HOME=/root"};
  platform::Options options;
  options.echo_console = false;
  // Each string ends in a zero and an empty string ends the list, hence the double bar. After it
  // come a 16-bit count of 1, low byte first, and the program's path.
  HeadlessHost with_sound(options, facts);
  EXPECT_EQ(block_strings(with_sound.environment_block()),
            "PATH=/bin|HOME=/root|ULTRASND=220,3,3,5,5||\x01|/proc/self/exe|");
  EXPECT_EQ(platform::sound_card_base_port(with_sound.environment_block()), 0x220);
  options.sound = false;
  // With sound off, even a card announced by the host's own environment must be left out, so the
  // program finds base port 0.
  facts.environment.push_back("ULTRASND=240,1,1,7,7");
  HeadlessHost silent(options, facts);
  EXPECT_EQ(block_strings(silent.environment_block()), "PATH=/bin|HOME=/root||\x01|/proc/self/exe|");
  EXPECT_EQ(platform::sound_card_base_port(silent.environment_block()), 0);
}

TEST(MachineCore, MemoryOptionSetsTheSetupSizeAndTheArena) {
  platform::Options options;
  options.echo_console = false;
  options.memory_bytes = 8u << 20;
  HeadlessHost host(options, platform::HostFacts{});
  // The setup size counts only memory above the first megabyte, in KB: 8192 - 1024 = 7168. The
  // arena still gets the full 8 MiB.
  EXPECT_EQ(host.setup_memory_kb(), 8192 - 1024);
  EXPECT_EQ(host.arena().largest_free(), 8u << 20);
  platform::HostFacts big;
  // 1 TiB is 2^30 KB, too much for the 16-bit size. It must stop at 65535, where plain truncation
  // after taking off 1024 would give 64512.
  big.physical_memory_bytes = 1ull << 40;
  HeadlessHost capped(platform::Options{}, big);
  EXPECT_EQ(capped.setup_memory_kb(), 0xFFFF);
}

// A host with no time of its own, so a test can press the mouse buttons as a window would.
class PressableHost final : public platform::MachineCore {
 public:
  using MachineCore::MachineCore;
  using MachineCore::press_mouse_button;
  using MachineCore::release_mouse_button;
  void disable_interrupts() override {}
  void enable_interrupts() override {}
  void wait_retrace_start() override {}
  void idle() override {}
  void busy_wait(std::uint32_t) override {}
  // No key can ever reach this host, which agrees with wait_for_key returning at once.
  bool keyboard_can_answer() override { return false; }
  platform::MachineTime now() const override { return 0; }

 protected:
  void wait_for_key() override {}
};

TEST(MachineCore, ThePointerIsDrawnInColours15And0SoThatItFadesWithThePalette) {
  platform::ScreenSnapshot screen;
  screen.width = 32, screen.height = 32;
  screen.pixels.assign(32 * 32, 1);
  // Six-bit levels widen to the full 8-bit range: 63 becomes 255 and 40 becomes 162 (0xA2), not
  // the 160 of a plain shift by two. The unusual colours prove that the pointer goes through the
  // palette.
  screen.dac[15 * 3] = 40, screen.dac[15 * 3 + 1] = 20, screen.dac[15 * 3 + 2] = 10;  // 0xA25128
  screen.dac[0] = 0, screen.dac[1] = 0, screen.dac[2] = 63;                          // 0x0000FF
  screen.pointer_shown = true;
  screen.pointer_x = 4, screen.pointer_y = 4;
  std::vector<std::uint32_t> out;
  platform::compose_screen(screen, out);
  EXPECT_EQ(out[4 * 32 + 4], 0x0000FFu) << "the arrow's tip is its outline";
  // Five rows below the tip and two columns to its right, where the fill takes entry 15.
  EXPECT_EQ(out[(4 + 5) * 32 + 4 + 2], 0xA25128u) << "inside the arrow";
  EXPECT_EQ(out[0], 0u) << "entry 1 away from the arrow";
}

// A read reports the buttons held now together with those pressed since the last read. With left
// held and right tapped, the first read gives 1 | 2 = 3 and the later ones 1.
TEST(MachineCore, AClickBetweenTwoReadsIsSeenOnceByTheNextRead) {
  struct Case {
    const char* what;
    std::function<void(PressableHost&)> input;
    std::vector<std::uint16_t> reads;  // the buttons of three reads after the input
  };
  const Case cases[] = {
      {"press and release before a read", [](PressableHost& h) { h.press_mouse_button(1); h.release_mouse_button(1); }, {1, 0, 0}},
      {"held across reads", [](PressableHost& h) { h.press_mouse_button(1); }, {1, 1, 1}},
      {"right click, short", [](PressableHost& h) { h.press_mouse_button(2); h.release_mouse_button(2); }, {2, 0, 0}},
      {"left held, right tapped", [](PressableHost& h) { h.press_mouse_button(1); h.press_mouse_button(2); h.release_mouse_button(2); }, {3, 1, 1}},
      {"no input", [](PressableHost&) {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    platform::Options options;
    options.echo_console = false;
    PressableHost host(options, platform::HostFacts{});
    c.input(host);
    std::vector<std::uint16_t> reads;
    for (int i = 0; i < 3; ++i) reads.push_back(host.mouse_read().buttons);
    EXPECT_EQ(reads, c.reads) << c.what;
  }
}

}  // namespace

// A page around a headless run looks at it whenever machine time moves; what it does there must
// not change the run.
TEST(HeadlessHost, AProgressHookSeesTimeMoveAndLeavesTheRunAsItWas) {
  auto run = [](bool hooked, std::vector<platform::MachineTime>& hook_times) {
    platform::Options options;
    options.echo_console = false;
    HeadlessHost host(options, platform::HostFacts{});
    // The hook only records the time. It refers to the local host, which outlives the run that
    // calls it.
    if (hooked) host.set_progress_hook([&] { hook_times.push_back(host.now()); });
    std::vector<platform::MachineTime> seen;
    run_program(host, [&](platform::Machine& m) {
      for (int i = 0; i < 5; ++i) {
        m.wait_retrace_start();
        m.busy_wait(1000);
        seen.push_back(m.now());
      }
    });
    return seen;
  };
  std::vector<platform::MachineTime> hook_times, unused;
  const std::vector<platform::MachineTime> with_hook = run(true, hook_times);
  EXPECT_EQ(with_hook, run(false, unused));
  // Five rounds of two waits each move time at least ten times.
  ASSERT_GE(hook_times.size(), 10u);
  EXPECT_TRUE(std::is_sorted(hook_times.begin(), hook_times.end()));
  // The hook runs after the clock has moved, so its last record equals the time the program read
  // after its final wait.
  EXPECT_EQ(hook_times.back(), with_hook.back());
}
