/*
 * Plays the title, the credits and the interlude pages on the headless host and checks what they
 * traced, drew and left behind. run_scenes writes the data files, builds a demo around a TraceTap,
 * calls the scene body and copies the machine's state into a PageRun before shutdown runs. The
 * tests read that record in two forms: timeline takes the host's trace file for the order of
 * things, highest_clock_between takes the tap's events for how long a step lasted. The clock fade
 * tests leave the host out and drive a FakeMachine whose clock they move by hand. Expected times
 * count 70 clock ticks to the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/colorix.h"
#include "display/palette_ops.h"
#include "fake_machine.h"
#include "platform/headless/headless_host.h"
#include "recording_machine.h"
#include "scene_harness.h"
#include "scenes/page_steps.h"
#include "scenes/picture_pages.h"
#include "scenes/scene_ops.h"
#include "startup/demo.h"
#include "startup/scene_runner.h"
#include "test_support.h"

namespace {

using platform::MachineTime;

using test_support::at_seconds;
using test_support::closing_message;
using test_support::Event;
using test_support::one_retrace;
using test_support::TraceTap;

// --- Data: every page a 640x480 picture of its own colours, the modules a few bytes each ---

const char* const page_names[] = {"txt1.scf", "txt2.scf", "gfx1.scf", "gfx2.scf", "thanks.scf", "staf.scf"};
const char* const module_names[] = {"morceau1.mxm", "codasong.mxm"};
// The arena hands out multiples of 4096 bytes, so 5000 occupies two of them and shows up as 8192
// in the block lists. The traces spell out the 5000 itself, so changing this number means changing
// both kinds of expectation.
constexpr std::size_t module_bytes = 5000;

// Builds a page whose colours and pixels both depend on the seed, so showing the wrong file cannot
// pass for the right one.
std::vector<std::uint8_t> page_file(int seed) {
  std::vector<std::uint8_t> palette(768), pixels(640 * 480);
  // The remainder keeps each component within 0 to 63. Because 5 and 64 share no factor, all 64
  // values occur, and the fade tests need the 63 among them to tell one level from the next.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 5 + 3 + seed) % 64);
  // A step of 640 pixels adds 19840 to i * 31, which is 128 in a byte, so without the i / 640 term
  // every second row would be the same. With it, a picture drawn two rows off fails the
  // comparison.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 640 + seed);
  return display::write_colorix(640, 480, palette, pixels);
}

std::string write_data(const std::string& test_name) {
  const std::string dir = test_support::scratch_dir("scene_pages/" + test_name);
  int seed = 0;
  // Seeds follow the order of page_names: txt1.scf gets 0 and gfx1.scf gets 2. The shot tests
  // rebuild those pages with page_file(0) and page_file(2), so reordering the names breaks them.
  for (const char* name : page_names) test_support::write_file(dir + "/" + name, page_file(seed++));
  for (const char* name : module_names) test_support::write_file(dir + "/" + name, std::vector<std::uint8_t>(module_bytes, 0x5A));
  return dir;
}

// --- One run of some scenes on the headless host ---

using SceneBody = std::function<void(startup::Demo&, scenes::SceneState&)>;

// Settings for one run. Each helper returns a changed copy, so calls chain from a temporary and a
// setup already in use stays as it was.
struct RunSetup {
  int resolution_choice = 2;
  std::string keys;
  bool key_capture = false;  // as every scene after the title finds it
  std::optional<MachineTime> shot_at;

  RunSetup in_choice(int choice) const { RunSetup s = *this; s.resolution_choice = choice; return s; }
  RunSetup pressing(std::string script) const { RunSetup s = *this; s.keys = std::move(script); return s; }
  RunSetup capturing_keys() const { RunSetup s = *this; s.key_capture = true; return s; }
  RunSetup shooting_at(MachineTime at) const { RunSetup s = *this; s.shot_at = at; return s; }
};

// The record of one run. The fields filled after the scene body keep their defaults when Escape
// ends the program inside it, so scenes_returned has to be checked before they are trusted; the
// trace, the events, the console and the end time are filled either way.
struct PageRun {
  int exit_code = -1;
  bool scenes_returned = false;
  std::string blocks_after;  // the arena when the scenes returned
  std::uint8_t last_key_after = 0;
  std::string last_call;          // the last state-changing machine call of the scenes
  bool screen_black_after = false;  // every pixel shows colour 0 when the scenes returned
  int screen_width_after = 0;
  std::vector<std::string> music;  // what the player was asked, in order
  std::vector<Event> events;
  std::optional<platform::ScreenSnapshot> shot;
  std::string console;
  display::Palette dac_after{};
  MachineTime ended_at = 0;
  std::vector<std::string> trace_file;  // the host's own trace, times dropped
};

// The blocks the start-up work leaves for the whole run, under every scene.
const std::string start_up_blocks = "path_table:102400,light_map:262144,second_texture:262144";

// Writes fresh data, runs the body inside host.run and collects the results in two stages: machine
// state inside the lambda while the demo still exists, then the end time, events and trace once
// the host has finished. Leaving the program throws platform::ProgramExit through the body, which
// skips the first stage and the explicit shutdown call.
PageRun run_scenes(const std::string& test_name, const RunSetup& setup, const SceneBody& body) {
  platform::Options options;
  options.echo_console = false;
  options.data_dir = write_data(test_name);
  options.keys = setup.keys;
  options.trace = options.data_dir + "/trace.txt";
  platform::HeadlessHost host(options, platform::HostFacts{});
  TraceTap tap(host, setup.shot_at ? std::vector<MachineTime>{*setup.shot_at} : std::vector<MachineTime>{});
  PageRun run;
  run.exit_code = host.run([&](platform::Machine&) {
    startup::Demo demo(tap);
    tap.scheduler = &demo.scheduler;
    demo.scheduler.prepare_scheduler();
    demo.scheduler.install_scheduler();
    demo.display.resolution_choice = setup.resolution_choice;
    // Claims the three blocks in the order start_up_blocks lists them. The 100000 bytes round up
    // to 25 * 4096 = 102400, while 262144 is already 64 * 4096.
    tap.alloc_required(100000, "path_table");
    tap.alloc_required(262144, "light_map");
    tap.alloc_required(262144, "second_texture");
    if (setup.key_capture) tap.enable_key_capture();
    scenes::SceneState state;
    // The callbacks only note the request and the module's length, so the module files need no
    // valid contents.
    state.music.start = [&](const platform::LoadedFile& module, std::string_view name) {
      run.music.push_back("start " + std::string(name) + " " + std::to_string(module.bytes));
    };
    state.music.stop = [&] { run.music.push_back("stop"); };
    body(demo, state);
    run.scenes_returned = true;
    // Arena, last key and screen are read before shutdown, so they describe what the next scene
    // would inherit.
    run.blocks_after = host.arena().describe();
    run.last_key_after = tap.last_key();
    const platform::ScreenSnapshot screen = host.snapshot();
    run.dac_after = screen.dac;
    run.screen_width_after = screen.width;
    run.screen_black_after =
        std::all_of(screen.pixels.begin(), screen.pixels.end(), [](std::uint8_t p) { return p == 0; });
    // Taken ahead of the marker line below, so that the last call belongs to the scenes and not to
    // this function.
    if (!tap.calls.empty()) run.last_call = tap.calls.back();
    // What shutdown traces (its own music stop) is not the scenes' timeline.
    tap.trace("test scenes-returned");
    startup::shutdown(demo);
  });
  run.ended_at = host.now();
  run.events = tap.events;
  // A run that ends before the requested time takes no shot, and the optional stays empty for the
  // test to assert on.
  if (!tap.shots.empty()) run.shot = tap.shots.front().screen;
  run.console = host.console_output();
  std::ifstream trace(options.trace);
  // Cuts each line after its first space, which drops the time in front. What remains can be
  // compared as text between runs.
  for (std::string line; std::getline(trace, line);) run.trace_file.push_back(line.substr(line.find(' ') + 1));
  return run;
}

// The lines of the events that make a scene's timeline, without their times.
std::vector<std::string> timeline(const PageRun& run) {
  // Keeps phase, mode, music and load lines up to the marker that run_scenes writes once the body
  // has returned. A run that ended early has no marker and is read to its end.
  std::vector<std::string> lines;
  for (const std::string& line : run.trace_file) {
    if (line == "test scenes-returned") break;
    for (const char* kind : {"phase ", "mode ", "music ", "load "})
      if (line.rfind(kind, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The highest scene clock seen between two trace lines.
std::uint32_t highest_clock_between(const PageRun& run, const std::string& from, const std::string& to) {
  // Looks only at the tap's "clock N" events after the first line equal to from, and stops at to.
  // The number begins at character 6, so "clock 631" gives 631. A to that matches no line reads
  // through to the last event, and a stretch without clock events gives 0.
  std::uint32_t highest = 0;
  bool inside = false;
  for (const Event& e : run.events) {
    if (e.line == from) inside = true;
    else if (e.line == to) break;
    else if (inside && e.line.rfind("clock ", 0) == 0) highest = std::max<std::uint32_t>(highest, std::stoul(e.line.substr(6)));
  }
  return highest;
}

// A page file is 10 header bytes, 768 palette bytes and 640 * 480 = 307200 pixels, 307978 in all.
std::string load_line(const std::string& name) { return "load file=" + name + " bytes=307978"; }
const std::string page_mode = "mode choice=2 width=640 height=480";

// --- Title ---

TEST(TitleScene, ShowsTwoPagesByTheClockThenStartsMusicAndSetsTheChosenMode) {
  // Choice 3 differs from the choice 2 that both pages are shown in, so the last mode line can
  // only come from the menu's setting.
  const PageRun run = run_scenes("title_timeline", RunSetup{}.in_choice(3), scenes::title_scene);
  ASSERT_TRUE(run.scenes_returned);
  const std::vector<std::string> expected = {
      // Page 1: its clock starts before the load; 64 retraces of fade in (63 or 64 ticks, as the
      // reset falls between two ticks); held while the clock is at most 280; 64 retraces of fade out.
      "phase scene=title_scene n=1 clock=0",
      load_line("txt1.scf"),
      page_mode,
      "phase scene=title_scene n=2 clock=63",
      "phase scene=title_scene n=3 clock=281",
      "phase scene=title_scene n=4 clock=0",
      load_line("txt2.scf"),
      page_mode,
      "phase scene=title_scene n=5 clock=64",
      "phase scene=title_scene n=6 clock=421",
      "load file=morceau1.mxm bytes=5000",
      "music start file=morceau1.mxm",
      "mode choice=3 width=800 height=600",
  };
  EXPECT_EQ(timeline(run), expected);
  EXPECT_EQ(run.music, std::vector<std::string>{"start morceau1.mxm 5000"});
  // 281 + 64 + 421 + 64 ticks of the clock, give or take the tick that each reset lands beside.
  EXPECT_NEAR(static_cast<double>(run.ended_at) / platform::pit_clock_hz, (281 + 64 + 421 + 64) / 70.0, 0.05);
  EXPECT_EQ(run.dac_after, display::Palette{}) << "the last fade leaves the palette black";
}

// One menu choice with the mode and the frame block the title must end on. For 320x200 the 64000
// bytes round up to 65536; the other two frames are exact multiples of 4096.
struct TitleEnd {
  int choice;
  int width;
  std::string mode_line;
  std::uint32_t frame_block;  // the frame bytes of the mode, rounded to the arena's 4096
};

TEST(TitleScene, LeavesMusicOneAndABlackFrameOfTheChosenModeOnTheBlockStack) {
  const TitleEnd cases[] = {
      {1, 320, "mode choice=1 width=320 height=200", 65536},
      {2, 640, "mode choice=2 width=640 height=480", 307200},
      {5, 1280, "mode choice=5 width=1280 height=1024", 1310720},
  };
  for (const TitleEnd& c : cases) {
    const PageRun run =
        run_scenes("title_blocks_" + std::to_string(c.choice), RunSetup{}.in_choice(c.choice), scenes::title_scene);
    ASSERT_TRUE(run.scenes_returned) << "choice " << c.choice;
    EXPECT_EQ(timeline(run).back(), c.mode_line);
    EXPECT_EQ(run.blocks_after,
              start_up_blocks + ",morceau1.mxm:8192,frame_buffer:" + std::to_string(c.frame_block))
        << "choice " << c.choice;
    EXPECT_EQ(run.screen_width_after, c.width);
    EXPECT_TRUE(run.screen_black_after) << "choice " << c.choice;
    EXPECT_EQ(run.last_call, "enable_key_capture") << "the keyboard comes last";
  }
}

TEST(TitleScene, EscapeDuringTheTitleChangesNothingAndIsNotLeftInTheKey) {
  const PageRun quiet = run_scenes("title_quiet", {}, scenes::title_scene);
  // The title lasts about 830 ticks, or 11.9 s. The presses fall in the first fade in, the first
  // page's hold and, for the last two, the second page's hold, which runs from about 5.8 s to 10.9
  // s.
  const PageRun pressed = run_scenes("title_escape", RunSetup{}.pressing("0.5:esc,2:esc,6:esc,10.5:esc"), scenes::title_scene);
  ASSERT_TRUE(pressed.scenes_returned);
  EXPECT_EQ(timeline(pressed), timeline(quiet));
  EXPECT_EQ(pressed.ended_at, quiet.ended_at);
  EXPECT_EQ(pressed.last_key_after, 0) << "key capture begins only at the end of the title";
}

TEST(TitleScene, AShotDuringTheFirstFadeInShowsThePagePartlyFaded) {
  const MachineTime at = at_seconds(0.45);
  const PageRun run = run_scenes("title_shot", RunSetup{}.shooting_at(at), scenes::title_scene);
  ASSERT_TRUE(run.shot.has_value());
  // The expected values are read straight from the file image: palette components from byte 10 and
  // pixels from byte 778.
  const std::vector<std::uint8_t> page = page_file(0);
  EXPECT_EQ(run.shot->width, 640);
  ASSERT_EQ(run.shot->pixels.size(), 640u * 480u);
  EXPECT_TRUE(std::equal(run.shot->pixels.begin(), run.shot->pixels.end(), page.begin() + 778));
  // One level L for the whole palette: every component min(L, target), with L between the ends.
  int found = -1;
  // Tries each level strictly between black and full colour. At most one can fit, because a
  // component whose target is 63 shows the level itself: at level 31 component 12, with target 63,
  // reads 31, while component 0, with target 3, already reads 3. A palette that is not at one
  // common level leaves found at -1 and fails the bounds.
  for (int l = 1; l < 63; ++l) {
    bool all = true;
    for (std::size_t i = 0; i < 768 && all; ++i) all = run.shot->dac[i] == std::min<int>(l, page[10 + i]);
    if (all) found = l;
  }
  EXPECT_GT(found, 20) << "0.45 s into the fade is about level 31";
  EXPECT_LT(found, 40);
}

// --- Credits ---

TEST(CreditsScene, StopsTheMusicAgainStartsTheLastModuleAndHoldsEachPageFor1260Ticks) {
  // Nothing has started music in this run, yet the first entry is a stop: the scene asks for it
  // without looking whether anything plays.
  const PageRun run = run_scenes("credits_timeline", RunSetup{}.capturing_keys(), scenes::credits_scene);
  ASSERT_TRUE(run.scenes_returned);
  const std::vector<std::string> expected = {
      "music stop",
      "load file=codasong.mxm bytes=5000",
      "music start file=codasong.mxm",
      "phase scene=credits_scene n=1 clock=0",
      load_line("thanks.scf"),
      page_mode,
      "phase scene=credits_scene n=2 clock=63",
      "phase scene=credits_scene n=3 clock=1261",
      "phase scene=credits_scene n=4 clock=0",
      load_line("staf.scf"),
      page_mode,
      "phase scene=credits_scene n=5 clock=64",
      "phase scene=credits_scene n=6 clock=1261",
  };
  EXPECT_EQ(timeline(run), expected);
  EXPECT_EQ(run.music, (std::vector<std::string>{"stop", "start codasong.mxm 5000"}));
  EXPECT_EQ(run.blocks_after, start_up_blocks + ",codasong.mxm:8192") << "the module stays while it plays";
  EXPECT_EQ(run.dac_after, display::Palette{});
}

TEST(CreditsScene, EscapeDuringTheCreditsIsIgnored) {
  const PageRun quiet = run_scenes("credits_quiet", RunSetup{}.capturing_keys(), scenes::credits_scene);
  // With key capture on, the presses reach the scene. A page takes 1261 + 64 ticks, about 18.9 s,
  // so they land in the first fade in, the first hold, the second fade in and the second hold.
  const PageRun pressed =
      run_scenes("credits_escape", RunSetup{}.capturing_keys().pressing("0.2:esc,10:esc,19:esc,30:esc"), scenes::credits_scene);
  ASSERT_TRUE(pressed.scenes_returned);
  EXPECT_EQ(timeline(pressed), timeline(quiet));
  EXPECT_EQ(pressed.ended_at, quiet.ended_at);
  EXPECT_EQ(pressed.last_key_after, scenes::escape_scan_code) << "the key was seen, and left alone";
  EXPECT_EQ(pressed.console.find(closing_message), pressed.console.rfind(closing_message)) << "one closing message";
}

// --- Interlude pages ---

SceneBody pair_page = [](startup::Demo& demo, scenes::SceneState&) {
  // Passes no work, so the page goes from its fade in straight to the hold.
  scenes::interlude_page(demo, scenes::pair_closing_page);
};

TEST(InterludePage, HoldsGfx1For631TicksFromTheShowAndFadesOutOverAnother71) {
  const PageRun run = run_scenes("interlude_timeline", RunSetup{}.capturing_keys(), pair_page);
  ASSERT_TRUE(run.scenes_returned);
  const std::vector<std::string> expected = {
      load_line("gfx1.scf"),
      page_mode,
      "phase scene=pair_scene n=5 clock=0",
      "phase scene=pair_scene n=6 clock=71",
      "phase scene=pair_scene n=7 clock=0",
  };
  EXPECT_EQ(timeline(run), expected);
  // The clock is not reset between the fade in and the hold: phase 6 begins at 71, so the 631
  // includes the fade and the hold itself lasts 560 ticks.
  EXPECT_EQ(highest_clock_between(run, expected[3], expected[4]), 631u);
  // No event reads "never", so this covers everything from the start of the fade out to the end of
  // the run.
  EXPECT_EQ(highest_clock_between(run, expected[4], "never"), 71u);
  EXPECT_EQ(run.blocks_after, start_up_blocks) << "the picture is released";
  EXPECT_EQ(run.dac_after, display::Palette{});
  EXPECT_TRUE(run.music.empty());
}

TEST(InterludePage, ThePagesWorkRunsOnceBetweenTheFadeInAndTheHold) {
  std::vector<std::string> seen;
  const PageRun run = run_scenes("interlude_work", RunSetup{}.capturing_keys(), [&](startup::Demo& demo, scenes::SceneState&) {
    // The work records the clock as it is called. The value 71 shows that the fade in is over, and
    // the trace line lets the test place the work before phase 10.
    scenes::interlude_page(demo, scenes::trio_closing_page, [&] {
      seen.push_back("work at clock " + std::to_string(scenes::scene_clock(demo)));
      demo.machine.trace("page work");
    });
  });
  ASSERT_TRUE(run.scenes_returned);
  EXPECT_EQ(seen, std::vector<std::string>{"work at clock 71"});
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> l;
    for (const Event& e : run.events)
      if (e.line.rfind("phase", 0) == 0 || e.line == "page work") l.push_back(e.line);
    return l;
  }();
  EXPECT_EQ(lines, (std::vector<std::string>{"phase scene=trio_scene n=9 clock=0", "page work",
                                             "phase scene=trio_scene n=10 clock=71",
                                             "phase scene=trio_scene n=11 clock=0"}));
  // The hold ends at 1086 on the clock that started with the page, so time spent in the work comes
  // out of the hold and does not lengthen the page.
  EXPECT_EQ(highest_clock_between(run, lines[2], lines[3]), 1086u);
}

// A press time and the phase it must interrupt. At 70 ticks a second, 0.5 s is tick 35 of the fade
// in, 5 s is tick 350 of the hold, and 9.5 s is tick 665, 34 ticks into the fade out.
struct EscapeCase {
  const char* during;
  double page_seconds;  // after the page went up
  std::string last_phase;
};

TEST(InterludePage, EscapeAtAnyStepEndsTheProgramAtOnceThroughShutdown) {
  const EscapeCase cases[] = {
      {"fade in", 0.5, "phase scene=pair_scene n=5 clock=0"},
      {"hold", 5.0, "phase scene=pair_scene n=6 clock=71"},
      {"fade out", 9.5, "phase scene=pair_scene n=7 clock=0"},
  };
  for (const EscapeCase& c : cases) {
    const std::string keys = std::to_string(c.page_seconds) + ":esc";
    const PageRun run = run_scenes(std::string("interlude_escape_") + c.during, RunSetup{}.capturing_keys().pressing(keys), pair_page);
    EXPECT_EQ(run.exit_code, 0) << c.during;
    // The exit has to leave through the scene body, so the line that sets this flag is never
    // reached even though the exit code is 0.
    EXPECT_FALSE(run.scenes_returned) << c.during;
    EXPECT_NE(run.console.find(closing_message), std::string::npos) << c.during;
    std::string last_phase;
    for (const Event& e : run.events)
      if (e.line.rfind("phase ", 0) == 0) last_phase = e.line;
    EXPECT_EQ(last_phase, c.last_phase) << c.during;
    const MachineTime pressed = at_seconds(c.page_seconds);
    // The lower bound allows one unit of machine time for rounding; the upper bound gives the
    // scene one retrace to notice the key.
    EXPECT_GE(run.ended_at + 1, pressed) << c.during;
    EXPECT_LE(run.ended_at, pressed + one_retrace) << c.during;
  }
}

TEST(InterludePage, AShotDuringTheFadeOutShowsThePagePartlyDarkened) {
  // The fade out starts 631 ticks after the page went up (about 9.014 s) and takes one second.
  const PageRun run = run_scenes("interlude_shot", RunSetup{}.capturing_keys().shooting_at(at_seconds(9.5)), pair_page);
  ASSERT_TRUE(run.shot.has_value());
  const std::vector<std::uint8_t> page = page_file(2);
  ASSERT_EQ(run.shot->pixels.size(), 640u * 480u);
  EXPECT_TRUE(std::equal(run.shot->pixels.begin(), run.shot->pixels.end(), page.begin() + 778));
  int found = -1;
  // The fade out subtracts the level and stops at 0, so a component with target 63 gives the level
  // away: at level 34 it reads 29, while a target of 5 has already reached 0.
  for (int l = 1; l < 63; ++l) {
    bool all = true;
    for (std::size_t i = 0; i < 768 && all; ++i) all = run.shot->dac[i] == std::max<int>(page[10 + i] - l, 0);
    if (all) found = l;
  }
  EXPECT_GT(found, 25) << "half a second into the fade is about level 34";
  EXPECT_LT(found, 45);
}

// --- Clock-paced fades on machines of other speeds ---

struct ClockFadeCase {
  const char* what;
  bool fade_in;
  std::vector<std::uint32_t> clocks;  // the clock at each step
  std::vector<int> levels;            // the level each step writes
};

// Plays a list of clock values to a fade and compares the level it writes at each. The level is
// the clock itself, capped at 255; kept in a byte without the cap, 300 would come back as 44 and
// leave the picture half faded.
TEST(ClockFade, TheLevelFollowsTheClockAndEndsAtTheFinalColoursHoweverManyStepsWereSkipped) {
  const ClockFadeCase cases[] = {
      {"a fast machine, in", true, {0, 1, 2, 70, 71}, {0, 1, 2, 70, 71}},
      {"a slow machine, in", true, {0, 40, 80}, {0, 40, 80}},
      {"a slow machine, out", false, {0, 40, 80}, {0, 40, 80}},
      // Past 255 the level stays at 255 rather than starting again from 0.
      {"a stall of four seconds, in", true, {0, 300}, {0, 255}},
      {"a stall of four seconds, out", false, {0, 300}, {0, 255}},
  };
  for (const ClockFadeCase& c : cases) {
    test_support::FakeMachine machine;
    startup::Demo demo(machine);
    for (std::size_t i = 0; i < demo.display.target_palette.size(); ++i)
      demo.display.target_palette[i] = static_cast<std::uint8_t>(i % 64);
    std::size_t step = 0;
    std::vector<int> levels;
    demo.scheduler.set_scene_clock(c.clocks[0]);
    // Runs at each wait of the fade: it notes the level just written, then moves the clock to the
    // next value. The last clock of a case must be one at which the fade finishes, 71 or more,
    // because there is no further value to hand out.
    machine.on_idle = [&] {
      levels.push_back(demo.display.fade_level);
      demo.scheduler.set_scene_clock(c.clocks[++step]);
    };
    if (c.fade_in) scenes::clock_fade_in(demo);
    else scenes::clock_fade_out(demo);
    // The final step returns without waiting, so its level is picked up here and not in on_idle.
    levels.push_back(demo.display.fade_level);
    EXPECT_EQ(levels, c.levels) << c.what;
    // Targets go no higher than 63, so any final level from 71 up gives the full target palette on
    // the way in and black on the way out.
    const display::Palette expected_end = c.fade_in ? demo.display.target_palette : display::Palette{};
    EXPECT_EQ(machine.dac, expected_end) << c.what;
  }
}

TEST(ClockFade, EscapeEndsTheProgramInTheFirstStep) {
  test_support::FakeMachine machine;
  startup::Demo demo(machine);
  // The key is already there when the fade starts, so the fade has to check it itself and leave by
  // throwing.
  machine.set_last_key(scenes::escape_scan_code);
  EXPECT_THROW(scenes::clock_fade_in(demo), platform::ProgramExit);
  EXPECT_NE(machine.console.find(closing_message), std::string::npos);
}

}  // namespace
