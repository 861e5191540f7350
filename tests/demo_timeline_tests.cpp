// The whole demo's timeline, read back from one headless run's trace: the scenes in their order,
// every phase starting where the phase before it ran out, the music changes at their points, the
// modes each scene sets and the block stack at every scene start.
//
// The run chooses 800x600 so that the chosen mode, the pages' 640x480 and the bump scene's 320x200
// are three different modes in the trace. Every case reads the same run.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/host_facts.h"
#include "scene_run.h"
#include "startup/program_entry.h"
#include "test_support.h"

namespace {

constexpr int chosen_resolution = 3;
constexpr int chosen_width = 800;
constexpr int chosen_height = 600;

struct TraceLine {
  std::string event;
  std::map<std::string, std::string> fields;
  std::string text;  // the line without its time
};

struct DemoRun {
  int exit_code = -1;
  std::string console;
  std::vector<TraceLine> trace;
  std::vector<scene_run::Event> events;  // with the scene clock's moves across waits
};

std::vector<TraceLine> read_trace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::string time, word;
    TraceLine line;
    words >> time >> line.event;
    while (words >> word) {
      const std::size_t eq = word.find('=');
      if (eq != std::string::npos) line.fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    line.text = text.substr(time.size() + 1);
    lines.push_back(line);
  }
  return lines;
}

// Notes the clock after every retrace wait as well: a frame loop's limit test reads it there.
class FrameTap : public scene_run::Tap {
 public:
  explicit FrameTap(platform::HeadlessHost& host) : Tap(host, {}), host_(host) {}
  void wait_retrace_start() override {
    Tap::wait_retrace_start();
    if (scheduler != nullptr) events.push_back({host_.now(), "retrace " + std::to_string(scheduler->scene_clock())});
  }

 private:
  platform::HeadlessHost& host_;
};

DemoRun run_whole_demo() {
  const std::string dir = test_support::scratch_dir("demo_timeline");
  platform::Options options;
  options.echo_console = false;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  options.resolution = chosen_resolution;
  options.trace = dir + "/trace.txt";
  platform::HostFacts facts;
  facts.environment = {platform::default_sound_card_setting};
  facts.physical_memory_bytes = 64ull << 20;
  DemoRun run;
  {
    platform::HeadlessHost host(options, facts);
    FrameTap tap(host);
    run.exit_code = host.run([&](platform::Machine&) {
      startup::Demo demo(tap);
      tap.scheduler = &demo.scheduler;
      startup::program_entry(demo);
    });
    run.console = host.console_output();
    run.events = tap.events;
  }
  run.trace = read_trace(options.trace);
  return run;
}

// The lines of one scene: from its "scene" line up to the next one (or the end).
std::vector<TraceLine> scene_lines(const DemoRun& run, const std::string& scene) {
  std::vector<TraceLine> out;
  std::string current;
  for (const TraceLine& line : run.trace) {
    if (line.event == "scene") current = line.fields.at("name");
    if (current == scene) out.push_back(line);
  }
  return out;
}

void expect_scenes_in_order_to_the_closing_message(const DemoRun& run) {
  std::vector<std::string> scenes;
  for (const TraceLine& line : run.trace)
    if (line.event == "scene") scenes.push_back(line.fields.at("name"));
  const std::vector<std::string> expected = {"title_scene", "pair_scene",    "bump_scene",   "trio_scene",
                                             "skull_scene", "surface_scene", "credits_scene"};
  EXPECT_EQ(scenes, expected);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back().text, "exit code=0");
  EXPECT_NE(run.console.find(scene_run::closing_message), std::string::npos) << run.console;
}

void expect_each_scenes_modes(const DemoRun& run) {
  const std::string chosen = std::to_string(chosen_width) + "x" + std::to_string(chosen_height);
  const std::string page = "640x480", bump = "320x200";
  // The title's two pages, then the chosen mode for the first 3D scene; the pair scene's page and
  // the bump mode its preparation leaves; the trio and skull scenes' 3D parts in the chosen mode
  // (the trio's page after it); the surface scene keeps the skull's mode; the credits' two pages.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"title_scene", {page, page, chosen}}, {"pair_scene", {page, bump}},  {"bump_scene", {}},
      {"trio_scene", {chosen, page}},        {"skull_scene", {chosen}},     {"surface_scene", {}},
      {"credits_scene", {page, page}},
  };
  for (const auto& [scene, modes] : expected) {
    std::vector<std::string> seen;
    for (const TraceLine& line : scene_lines(run, scene))
      if (line.event == "mode") seen.push_back(line.fields.at("width") + "x" + line.fields.at("height"));
    EXPECT_EQ(seen, modes) << scene;
  }
}

// How a phase runs: a frame loop (one retrace a frame) ending at its limit, a poll of the clock (a
// hold or a clock-paced fade, no retrace) ending at its limit, or a fade of 64 retraces.
enum class Runs { frames_below, frames_at_most, poll_at_most, fade };

struct PhaseCase {
  const char* scene;
  int n;
  Runs runs;
  std::uint32_t limit;
  // The clocks the phase's line may show. After a limit, the first value the limit no longer
  // allows, or one more: the 120 Hz timer steps the 70 Hz clock, so one retrace can see it move
  // by two. A reset starts at 0; a 64-retrace fade ends at about 64.
  std::uint32_t first_lo, first_hi;
  // The retraces between the end of the frame loop before and this phase's line: a white flash or
  // a frame drawn first.
  int waits_before = 0;
};

constexpr Runs below = Runs::frames_below;
constexpr Runs at_most = Runs::frames_at_most;
constexpr Runs poll = Runs::poll_at_most;
constexpr Runs fade = Runs::fade;

// Every phase of every scene in running order, with its limit and the clock at its line.
const PhaseCase phase_cases[] = {
    {"title_scene", 1, fade, 0, 0, 0},             // page 1 fades in
    {"title_scene", 2, poll, 280, 63, 65},         // and is held
    {"title_scene", 3, fade, 0, 281, 282},         // fades out
    {"title_scene", 4, fade, 0, 0, 0},             // page 2
    {"title_scene", 5, poll, 420, 63, 65},
    {"title_scene", 6, fade, 0, 421, 422},
    {"pair_scene", 1, at_most, 396, 0, 0},         // object 0 alone
    {"pair_scene", 2, at_most, 1094, 0, 0},        // the clock starts again with object 1
    {"pair_scene", 3, at_most, 2117, 1095, 1096},
    {"pair_scene", 4, at_most, 2181, 2118, 2119},
    {"pair_scene", 5, poll, 70, 0, 0},             // the page's clock-paced fade in
    {"pair_scene", 6, poll, 630, 71, 72},          // held
    {"pair_scene", 7, poll, 70, 0, 0},             // fade out
    {"bump_scene", 1, below, 1510, 0, 0},
    {"bump_scene", 2, below, 2490, 1510, 1513, 1}, // after the white flash
    {"bump_scene", 3, below, 3446, 2490, 2491},
    {"bump_scene", 4, below, 3510, 3446, 3447},
    {"trio_scene", 1, below, 1050, 0, 0},
    {"trio_scene", 2, at_most, 1170, 1050, 1051},
    {"trio_scene", 3, at_most, 1290, 1171, 1172},
    {"trio_scene", 4, at_most, 1920, 1291, 1292},
    {"trio_scene", 5, at_most, 2040, 1921, 1922},
    {"trio_scene", 6, at_most, 2160, 2041, 2042},
    {"trio_scene", 7, at_most, 2440, 2161, 2162},
    {"trio_scene", 8, at_most, 2510, 2441, 2442},
    {"trio_scene", 9, poll, 70, 0, 0},             // the page
    {"trio_scene", 10, poll, 1085, 71, 72},
    {"trio_scene", 11, poll, 70, 0, 0},
    {"skull_scene", 1, below, 610, 0, 0},
    {"skull_scene", 2, below, 710, 610, 611},
    {"skull_scene", 3, below, 920, 710, 711},
    {"skull_scene", 4, below, 1154, 920, 921},
    {"skull_scene", 5, below, 1404, 1154, 1155},
    {"skull_scene", 6, below, 1604, 1404, 1405},
    {"skull_scene", 7, below, 2116, 1604, 1605},
    {"skull_scene", 8, below, 2236, 2116, 2117},
    {"skull_scene", 9, below, 2396, 2236, 2237},
    {"skull_scene", 10, below, 2596, 2396, 2397},
    {"skull_scene", 11, below, 2649, 2596, 2597},
    {"skull_scene", 12, below, 2864, 2649, 2652, 1}, // each of 12 to 15 draws a frame first
    {"skull_scene", 13, below, 3107, 2864, 2867, 1},
    {"skull_scene", 14, below, 3150, 3107, 3110, 1},
    {"skull_scene", 15, below, 3270, 3150, 3153, 1},
    {"skull_scene", 16, below, 3526, 3270, 3271},
    {"skull_scene", 17, below, 3782, 3526, 3527},
    {"skull_scene", 18, below, 3832, 3782, 3785, 1}, // 18 and 19 too
    {"skull_scene", 19, below, 4088, 3832, 3835, 1},
    {"skull_scene", 20, below, 4152, 4088, 4089},
    {"surface_scene", 1, below, 80, 0, 0},
    {"surface_scene", 2, below, 592, 80, 81},
    {"surface_scene", 3, below, 700, 592, 595, 1},   // a frame first
    {"surface_scene", 4, below, 1292, 700, 703, 1},  // a white flash
    {"surface_scene", 5, below, 1826, 1292, 1293},
    {"surface_scene", 6, below, 1900, 1826, 1829, 1},// flashes again
    {"surface_scene", 7, below, 1960, 1900, 1903, 1},
    {"credits_scene", 1, fade, 0, 0, 0, 1},          // after the surface scene's last flash
    {"credits_scene", 2, poll, 1260, 63, 65},
    {"credits_scene", 3, fade, 0, 1261, 1262},
    {"credits_scene", 4, fade, 0, 0, 0},
    {"credits_scene", 5, poll, 1260, 63, 65},
    {"credits_scene", 6, fade, 0, 1261, 1262},
};

// The trace lines and the machine's waits of one phase: from its line up to the next phase's.
struct PhaseWindow {
  std::vector<std::uint32_t> clock_moves;      // the clock's new value after each wait that moved it
  std::vector<std::uint32_t> after_retraces;   // the clock after each retrace wait
};

PhaseWindow window_between(const std::vector<scene_run::Event>& events, const std::string& from, const std::string& to) {
  PhaseWindow w;
  bool inside = false;
  for (const scene_run::Event& e : events) {
    if (e.line == from) inside = true;
    else if (inside && e.line == to) break;
    else if (inside && e.line.rfind("clock ", 0) == 0) w.clock_moves.push_back(static_cast<std::uint32_t>(std::stoul(e.line.substr(6))));
    else if (inside && e.line.rfind("retrace ", 0) == 0) w.after_retraces.push_back(static_cast<std::uint32_t>(std::stoul(e.line.substr(8))));
  }
  return w;
}

void expect_every_phase_to_run_until_its_limit(const DemoRun& run) {
  std::vector<std::string> phase_lines;
  for (const TraceLine& line : run.trace)
    if (line.event == "phase") phase_lines.push_back(line.text);
  ASSERT_EQ(phase_lines.size(), std::size(phase_cases));
  for (std::size_t i = 0; i < phase_lines.size(); ++i) {
    const PhaseCase& c = phase_cases[i];
    const std::string prefix = "phase scene=" + std::string(c.scene) + " n=" + std::to_string(c.n) + " clock=";
    ASSERT_EQ(phase_lines[i].rfind(prefix, 0), 0u) << "phase " << i << " is '" << phase_lines[i] << "', not " << prefix;
    const std::uint32_t clock = static_cast<std::uint32_t>(std::stoul(phase_lines[i].substr(prefix.size())));
    EXPECT_GE(clock, c.first_lo) << phase_lines[i];
    EXPECT_LE(clock, c.first_hi) << phase_lines[i];
    if (i + 1 == phase_lines.size()) break;  // the last fade: the run ends
    const PhaseWindow w = window_between(run.events, phase_lines[i], phase_lines[i + 1]);
    const std::uint32_t last_allowed = c.runs == Runs::frames_below ? c.limit - 1 : c.limit;
    switch (c.runs) {
      case Runs::fade:
        EXPECT_EQ(w.after_retraces.size(), 64u + static_cast<std::size_t>(phase_cases[i + 1].waits_before)) << phase_lines[i];
        break;
      case Runs::poll_at_most:
        EXPECT_TRUE(scene_run::went_on_until_past(w.clock_moves, last_allowed)) << phase_lines[i];
        break;
      case Runs::frames_below:
      case Runs::frames_at_most: {
        // A frame per retrace, each followed by the limit test: the frames go on until the first
        // clock the limit does not allow, then only the waits before the next phase's line.
        std::size_t frames = 0;
        while (frames < w.after_retraces.size() && w.after_retraces[frames] <= last_allowed) ++frames;
        ASSERT_LT(frames, w.after_retraces.size()) << phase_lines[i] << ": never passed its limit";
        EXPECT_EQ(w.after_retraces.size() - frames - 1, static_cast<std::size_t>(phase_cases[i + 1].waits_before))
            << phase_lines[i] << ": frames after the clock passed " << last_allowed;
        break;
      }
    }
  }
}

// Where each music change happens: the scene and the last phase line before it (0: before the
// scene's first phase).
struct MusicCase {
  const char* change;
  const char* scene;
  int after_phase;
};

const MusicCase music_cases[] = {
    {"start file=morceau1.mxm", "title_scene", 6},  // after the title's last fade
    {"stop", "pair_scene", 7},                      // after the pair scene's page
    {"start file=morceau2.mxm", "pair_scene", 7},   // once the bump scene is prepared
    {"stop", "surface_scene", 7},                   // after the surface scene's last phase
    {"stop", "credits_scene", 0},                   // the credits stop it again
    {"start file=codasong.mxm", "credits_scene", 0},
    {"stop", "credits_scene", 6},                   // the closing
};

void expect_music_changes_at_their_points(const DemoRun& run) {
  std::vector<std::string> seen, expected;
  std::string scene;
  int phase = 0;
  for (const TraceLine& line : run.trace) {
    if (line.event == "scene") {
      scene = line.fields.at("name");
      phase = 0;
    }
    if (line.event == "phase") phase = std::stoi(line.fields.at("n"));
    if (line.event == "music") seen.push_back(line.text.substr(6) + " in " + scene + " after phase " + std::to_string(phase));
  }
  for (const MusicCase& c : music_cases)
    expected.push_back(std::string(c.change) + " in " + c.scene + " after phase " + std::to_string(c.after_phase));
  EXPECT_EQ(seen, expected);
  // The second module starts before the bump scene's first frame, and with nothing in between.
  for (std::size_t i = 0; i + 1 < run.trace.size(); ++i)
    if (run.trace[i].text == "music start file=morceau2.mxm") {
      EXPECT_EQ(run.trace[i + 1].text, "scene name=bump_scene");
    }
}

constexpr std::uint32_t round_to_block(std::uint32_t bytes) { return (bytes + 4095) / 4096 * 4096; }

// The blocks each scene finds, oldest first. A name alone is a loaded file (its size comes from
// the trace's load line); the buffers have the sizes their owners ask for.
const std::map<std::string, std::vector<std::string>> blocks_at_start = [] {
  const std::string frame = std::to_string(round_to_block(chosen_width * chosen_height));
  const std::vector<std::string> held = {"path_table:" + std::to_string(round_to_block(100000)),
                                         "radial_light_map:262144", "radial_light_map_high:262144"};
  auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
  };
  const std::vector<std::string> after_pair =
      with(held, {"spare_light_map:262144", "morceau2.mxm", "map.scf", "bump_column_map:262144", "bump_row_map:262144",
                  "bump_normals:" + std::to_string(round_to_block(260176)),
                  "bump_screen:" + std::to_string(round_to_block(65044)), "gfx1b.scx"});
  const std::vector<std::string> after_trio = with(held, {"spare_light_map:262144", "morceau2.mxm", "skullmap.scf", "eyemap.scf"});
  return std::map<std::string, std::vector<std::string>>{
      {"title_scene", held},
      {"pair_scene", with(held, {"morceau1.mxm", "frame_buffer:" + frame})},
      {"bump_scene", after_pair},
      {"trio_scene", after_pair},  // the trio scene begins with the bump scene's state
      {"skull_scene", after_trio},
      {"surface_scene", with(after_trio, {"fond1.scf", "frame_buffer:" + frame, "background_buffer:" + frame})},
      {"credits_scene", with(after_trio, {"surfmap.scf", "star_map.scf", "frame_buffer:" + frame})},
  };
}();

void expect_blocks_at_every_scene_start(const DemoRun& run) {
  std::map<std::string, std::uint32_t> file_bytes;
  for (const TraceLine& line : run.trace)
    if (line.event == "load") file_bytes[line.fields.at("file")] = round_to_block(std::stoul(line.fields.at("bytes")));
  std::string scene;
  std::vector<std::string> scenes_with_blocks;
  for (const TraceLine& line : run.trace) {
    if (line.event == "scene") scene = line.fields.at("name");
    if (line.event != "blocks") continue;
    scenes_with_blocks.push_back(scene);
    std::string expected;
    for (const std::string& block : blocks_at_start.at(scene)) {
      if (!expected.empty()) expected += ',';
      expected += block.find(':') != std::string::npos ? block : block + ":" + std::to_string(file_bytes[block]);
    }
    EXPECT_EQ(line.fields.at("list"), expected) << scene;
  }
  // One line at every scene's start, in the scenes' order.
  ASSERT_EQ(scenes_with_blocks.size(), 7u);
  for (std::size_t i = 0; i + 1 < scenes_with_blocks.size(); ++i) EXPECT_NE(scenes_with_blocks[i], scenes_with_blocks[i + 1]);
}

// One run of the whole demo, read by every check: it takes seconds, and more under the sanitizers.
TEST(DemoTimeline, TheWholeDemoFollowsItsTimeline) {
  const DemoRun run = run_whole_demo();
  {
    SCOPED_TRACE("the demo plays every scene in order and ends with the closing message");
    expect_scenes_in_order_to_the_closing_message(run);
  }
  {
    SCOPED_TRACE("each scene sets its modes in order");
    expect_each_scenes_modes(run);
  }
  {
    SCOPED_TRACE("every phase starts where the phase before ran out and runs until its limit");
    expect_every_phase_to_run_until_its_limit(run);
  }
  {
    SCOPED_TRACE("the music starts and stops at its points");
    expect_music_changes_at_their_points(run);
  }
  {
    SCOPED_TRACE("every scene starts with the blocks the previous one left");
    expect_blocks_at_every_scene_start(run);
  }
}

}  // namespace
