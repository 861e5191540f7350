/*
 * Runs the demo's entry on a headless machine whose memory, processor, environment and keys are
 * set by each test, and compares the console text and the exit code. Most tests go through one
 * helper that turns a setup into a finished run; a few call a single check or screen directly. The
 * expected texts are joined from shared pieces in the order the program prints them, so a message
 * that moves fails as surely as one that changes.
 */
#include "startup/program_entry.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/text_screen.h"
#include "startup/scene_runner.h"

namespace {

// Has to be defined before the strings below, which are built from it: objects at namespace scope
// in one file are initialised in the order of their definitions.
const std::string bullet = "    \u25A0 ";
const std::string production = bullet + "Zephyra by Cold Harbor, Q7 party - Copywrong 1996, all rights reversed.\n";
// After the checks the scenes' start-up speaks, then (with the scenes still to come) the end.
const std::string closing = bullet + "initialasing the demo... please wait...\n" +
                            "\"Zephyra\" a demo made by Cold Harbor for the Q7 party (1996)\n";
const std::string prompt = bullet + "Windows is running: the demo wants plain DOS. Go on anyway (Y/N) ? ";

struct EntryRun {
  std::string console;
  int exit_code;
};

// The defaults describe a machine that passes the checks, so a case names only what differs. Empty
// keys mean that nobody can answer, and the program then goes on by itself.
struct MachineSetup {
  std::vector<std::string> environment{};
  std::uint32_t setup_kb = 65535;           // CMOS memory above 1 MB
  std::uint32_t extender_bytes = 64u << 20; // what alloc_block can give
  bool processor = true;
  bool coprocessor = true;
  std::string keys{};
};

EntryRun run_entry(const MachineSetup& setup) {
  platform::Options options;
  options.echo_console = false;
  options.keys = setup.keys;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  // The checks are over long before; the run then ends in the start menu through shutdown.
  options.until = 3 * platform::pit_clock_hz;
  platform::HostFacts facts;
  facts.environment = setup.environment;
  // The CMOS figure leaves out the first megabyte, which is added back here: 3200 KB becomes 4224
  // KB, or 4325376 bytes. Widening before the sum keeps a large figure from wrapping in 32 bits.
  facts.physical_memory_bytes = (static_cast<std::uint64_t>(setup.setup_kb) + 1024) * 1024;
  facts.extender_memory_bytes = setup.extender_bytes;
  facts.processor_passes = setup.processor;
  facts.coprocessor_present = setup.coprocessor;
  platform::HeadlessHost host(options, facts);
  const int code = host.run([](platform::Machine& m) {
    startup::Demo demo(m);
    startup::program_entry(demo);
  });
  // Read only after the run has returned, because the closing text is printed on the way out.
  return EntryRun{host.console_output(), code};
}

TEST(ProgramEntry, PrintsExactlyWhatEachMachineDeserves) {
  // Ends without a line break: what follows the dots depends on whether a key can come.
  const std::string no_svga = bullet + "Not Enough Memory For SVGA.\n" + bullet + "Press a Key To continue ...";
  struct Case {
    const char* what;
    MachineSetup setup;
    std::string console;
  };
  // Memory warnings are expected before the production line, the processor, coprocessor and CMOS
  // refusals after it. The sizes sit close to the limits: 2412543 bytes is refused and 2412544
  // passes, while 2348544 + 1024 * 768 - 4096 = 3130880 still draws the 1024x768 warning. The last
  // two cases fix that only a lower-case "windir" brings up the Windows prompt.
  const Case cases[] = {
      {"a good machine", {}, production + closing},
      {"an old processor", {.processor = false}, production + bullet + "This Demo require a 80486.\n"},
      {"no coprocessor", {.coprocessor = false}, production + bullet + "This Demo require a 80387 or emulator.\n"},
      {"3199 KB of extended memory", {.setup_kb = 3199}, production + bullet + "This Demo require 4 Mbytes of memory.\n"},
      {"exactly 3200 KB", {.setup_kb = 3200}, production + closing},
      {"one byte short of the minimum", {.extender_bytes = 2412543}, bullet + "Not Enough Memory.\n"},
      {"exactly the minimum", {.extender_bytes = 2412544}, no_svga + " (no keyboard to answer: going on)\n" + production + closing},
      {"just enough for 800x600 but not 1024x768",
       {.extender_bytes = 2348544 + 786432 - 4096},
       bullet + "Not Enough Memory For SVGA 1024x768x256c.\n" + bullet + "Press a Key To continue ... (no keyboard to answer: going on)\n" + production + closing},
      {"enough for 1280x1024", {.extender_bytes = 2348544 + 1310720}, production + closing},
      {"winbootdir only", {.environment = {"winbootdir=C:\\WINDOWS"}}, production + closing},
      {"WINDIR in capitals", {.environment = {"WINDIR=C:\\WINDOWS"}}, production + closing},
  };
  for (const Case& c : cases) {
    const EntryRun run = run_entry(c.setup);
    EXPECT_EQ(run.console, c.console) << c.what;
    // A refused machine is a normal end too, unlike an allocation that fails later, which gives 1.
    EXPECT_EQ(run.exit_code, 0) << c.what;
  }
}

TEST(ProgramEntry, TheProductionLineFitsOnOneRowOfTheTextScreen) {
  std::string line = startup::production_line;
  line.pop_back();  // the DOS string's "$"
  platform::TextScreen screen;
  screen.put(line);

  EXPECT_EQ(screen.cursor(), (platform::TextCursor{1, 0})) << "the line wrapped before its own line end";
  // Finding no character other than a space means the second row is still blank, so nothing
  // spilled over from the first.
  EXPECT_EQ(screen.row_text(1).find_first_not_of(' '), std::string::npos);
}

TEST(ProgramEntry, TheWindowsPromptWaitsForYOrN) {
  const std::vector<std::string> windows = {"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM", "windir=C:\\WINDOWS"};
  // Other keys change nothing; Y goes on and the next message continues on the prompt's line.
  const EntryRun yes = run_entry({.environment = windows, .keys = "0.5:space,0.7:enter,1:y"});
  EXPECT_EQ(yes.console, prompt + production + closing);
  // After N nothing more is printed, not even the closing text, and the exit code is still 0.
  const EntryRun no = run_entry({.environment = windows, .keys = "0.5:space,1:n"});
  EXPECT_EQ(no.console, prompt);
  EXPECT_EQ(no.exit_code, 0);
  // Nobody to answer: Y is assumed, and said.
  const EntryRun alone = run_entry({.environment = windows});
  EXPECT_EQ(alone.console, prompt + "Y (no keyboard to answer)\n" + production + closing);
}

TEST(ProgramEntry, TheWindowsScanStopsAtTheEndOfTheStrings) {
  // "windir=" in the program's path after the strings is not a variable.
  std::vector<std::uint8_t> block;
  // Gives "A=1" and "B=2", each ended by a zero; the further zero after the loop is the empty
  // string that ends a DOS environment.
  for (const char* s : {"A=1", "B=2"}) {
    block.insert(block.end(), s, s + std::char_traits<char>::length(s));
    block.push_back(0);
  }
  block.push_back(0);
  std::vector<std::uint8_t> with_path = block;
  // The length is passed because the second byte is a zero, where a plain C string would stop.
  // That zero also puts "windir=" right where a variable could start, so only stopping at the
  // empty string keeps it from being found.
  for (std::uint8_t c : std::string("\x01\x00windir=.exe", 13)) with_path.push_back(c);
  with_path.push_back(0);
  EXPECT_FALSE(startup::scan_for_windows(with_path));
  // The opposite edge: a match in the very last string, just before the end mark, still has to
  // count.
  std::vector<std::uint8_t> last;
  for (char c : std::string("A=1")) last.push_back(static_cast<std::uint8_t>(c));
  last.push_back(0);
  for (char c : std::string("windir=C:\\WIN")) last.push_back(static_cast<std::uint8_t>(c));
  last.push_back(0);
  last.push_back(0);
  EXPECT_TRUE(startup::scan_for_windows(last));
}

TEST(ProgramEntry, AMemoryWarningWaitsForAKeyWhenOneCanCome) {
  const EntryRun run = run_entry({.extender_bytes = 2412544, .keys = "2:space"});
  EXPECT_EQ(run.console, bullet + "Not Enough Memory For SVGA.\n" + bullet + "Press a Key To continue ...\n" + production + closing);
}

TEST(ProgramEntry, WithTheMinimumMemoryTheDemoStopsWhereItRunsOutAndSaysSo) {
  // The start-up checks pass a machine whose memory the credits outgrow: the allocation that
  // fails ends the demo with a one-line message instead of using a null block.
  platform::Options options;
  options.echo_console = false;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  platform::HostFacts facts;
  // Plenty for the CMOS check, so that only the extender's memory is short. No end time is set
  // either: the run has to stop by itself.
  facts.physical_memory_bytes = 64ull << 20;
  facts.extender_memory_bytes = 2412544;
  platform::HeadlessHost host(options, facts);
  const int code = host.run([](platform::Machine& m) {
    startup::Demo demo(m);
    startup::program_entry(demo);
  });
  EXPECT_EQ(code, 1);
  // The " : " tells this message from the start-up check's "Not Enough Memory.", which would mean
  // the demo never got as far as the failing allocation.
  EXPECT_NE(host.console_output().find("Not Enough Memory : "), std::string::npos) << host.console_output();
  EXPECT_EQ(host.console_output().find("\"Zephyra\" a demo made by"), std::string::npos);
}

TEST(ProgramEntry, ThisProcessorAndCoprocessorPass) {
  platform::Options options;
  options.echo_console = false;
  // These facts come from the computer running the test, so the result depends on it.
  platform::HeadlessHost host(options, platform::read_host_facts());
  EXPECT_TRUE(startup::processor_is_486(host));
  EXPECT_TRUE(startup::coprocessor_is_387(host));
}

}  // namespace
