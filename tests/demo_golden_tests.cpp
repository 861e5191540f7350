// Golden pictures of the whole demo: a few shots inside every scene, at 320x200, 640x480 and
// 800x600 (the last drawn on one, two and four threads, to the same references), each pinned as a hash of what the screen shows (its pixels through the palette), so that a
// change anywhere in the pipeline that alters a picture shows up here. The hashes live in
// tests/golden/shots.txt, whose header says how to regenerate them on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/host_facts.h"
#include "platform/png_file.h"
#include "platform/screen_shot.h"
#include "scene_run.h"
#include "startup/program_entry.h"
#include "test_support.h"

namespace {

const std::string reference_path = ZEPHYRA_SOURCE_DIR "/tests/golden/shots.txt";

struct ShotCase {
  double seconds;  // machine time from the start of the program (the menu takes about 4 s)
  const char* scene;
  const char* shows;
};

// The same machine times suit every resolution: frames follow the retraces, not the drawing.
const ShotCase shot_cases[] = {
    {7.0, "title_scene", "page 1 held"},
    {12.0, "title_scene", "page 2 held"},
    {20.0, "pair_scene", "object 0 alone, coming down"},
    {30.0, "pair_scene", "objects 0 and 1"},
    {58.0, "pair_scene", "its page"},
    {70.0, "bump_scene", "one light circling"},
    {90.0, "bump_scene", "three lights on spirals"},
    {105.0, "bump_scene", "trails"},
    {120.0, "trio_scene", "object 2 flying in"},
    {138.0, "trio_scene", "object 3"},
    {155.0, "trio_scene", "its page"},
    {172.0, "skull_scene", "object 5 alone"},
    {192.0, "skull_scene", "objects 5 and 6 tumbling"},
    {212.0, "skull_scene", "objects 7, 8 and 9"},
    {230.0, "surface_scene", "objects 11 and 12 turning"},
    {240.0, "surface_scene", "all six objects"},
    {248.0, "surface_scene", "all six, later"},
    {262.0, "credits_scene", "the thanks page"},
    {280.0, "credits_scene", "the staff page"},
};

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

// "320x200 58.000 pair_scene": a shot's name in the reference file.
std::string shot_key(int width, int height, const ShotCase& c) {
  char seconds[16];
  std::snprintf(seconds, sizeof seconds, "%.3f", c.seconds);
  return std::to_string(width) + "x" + std::to_string(height) + " " + seconds + " " + c.scene;
}

// The reference hashes by key; lines starting with '#' are the header.
std::map<std::string, std::string> read_references() {
  std::map<std::string, std::string> refs;
  std::ifstream in(reference_path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t last_space = line.rfind(' ');
    if (last_space != std::string::npos) refs[line.substr(0, last_space)] = line.substr(last_space + 1);
  }
  return refs;
}

struct GoldenRun {
  std::vector<scene_run::Shot> shots;
  std::vector<scene_run::Event> events;
  int exit_code = -1;
};

GoldenRun run_whole_demo(int resolution, int threads) {
  platform::Options options;
  options.threads = threads;
  options.echo_console = false;
  options.data_dir = ZEPHYRA_BINARY_DIR "/data";
  options.resolution = resolution;
  platform::HostFacts facts;
  facts.environment = {platform::default_sound_card_setting};
  facts.physical_memory_bytes = 64ull << 20;
  std::vector<platform::MachineTime> times;
  for (const ShotCase& c : shot_cases) times.push_back(scene_run::seconds(c.seconds));
  platform::HeadlessHost host(options, facts);
  scene_run::Tap tap(host, times);
  GoldenRun run;
  run.exit_code = host.run([&](platform::Machine&) {
    startup::Demo demo(tap);
    tap.scheduler = &demo.scheduler;
    startup::program_entry(demo);
  });
  run.shots = tap.shots;
  run.events = tap.events;
  return run;
}

// The scene whose "scene" line came last at or before the machine time.
std::string scene_at(const std::vector<scene_run::Event>& events, platform::MachineTime at) {
  std::string scene;
  for (const scene_run::Event& e : events)
    if (e.at <= at && e.line.rfind("scene name=", 0) == 0) scene = e.line.substr(11);
  return scene;
}

bool one_colour(const platform::RgbImage& picture) {
  for (std::size_t i = 3; i < picture.rgb.size(); ++i)
    if (picture.rgb[i] != picture.rgb[i % 3]) return false;
  return true;
}

void check_against_references(int resolution, int width, int height, int threads = 1) {
  const GoldenRun run = run_whole_demo(resolution, threads);
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.shots.size(), std::size(shot_cases));
  const std::string dir = test_support::scratch_dir("demo_golden/" + std::to_string(width) + "x" + std::to_string(height));
  const std::map<std::string, std::string> refs = read_references();
  std::string missing;
  for (std::size_t i = 0; i < run.shots.size(); ++i) {
    const ShotCase& c = shot_cases[i];
    const std::string key = shot_key(width, height, c);
    const platform::ScreenSnapshot& screen = run.shots[i].screen;
    EXPECT_EQ(scene_at(run.events, scene_run::seconds(c.seconds)), c.scene) << key << ": the shot is not inside its scene";
    const platform::RgbImage picture = platform::snapshot_picture(screen);
    EXPECT_FALSE(one_colour(picture)) << key << " (" << c.shows << "): the screen shows a single colour";
    const std::string hash = hex(fnv1a(picture.rgb));
    const auto ref = refs.find(key);
    if (ref != refs.end() && ref->second == hash) continue;
    // "58.000-pair_scene.png" for a new shot, "...-ACTUAL.png" for a changed one.
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.3f", c.seconds);
    const std::string file = dir + "/" + seconds + "-" + c.scene + (ref == refs.end() ? ".png" : "-ACTUAL.png");
    std::string error;
    if (!platform::write_png(file, picture, error)) ADD_FAILURE() << error;
    if (ref == refs.end()) {
      missing += key + " " + hash + "\n";
      ADD_FAILURE() << key << " (" << c.shows << "): no reference; written as " << hash << ", picture " << file;
    } else {
      ADD_FAILURE() << key << " (" << c.shows << "): the picture changed; its hash is now " << hash << " (was "
                    << ref->second << "), picture " << file;
    }
  }
  // A missing reference is written, so that the next run checks it.
  if (!missing.empty()) std::ofstream(reference_path, std::ios::app) << missing;
}

TEST(DemoGolden, ShotsInsideEverySceneMatchTheirReferencesAt320x200) { check_against_references(1, 320, 200); }

TEST(DemoGolden, ShotsInsideEverySceneMatchTheirReferencesAt640x480) { check_against_references(2, 640, 480); }

// From 800x600 frames are drawn in parts: the thread count must not show in any picture.
TEST(DemoGolden, ShotsInsideEverySceneMatchTheirReferencesAt800x600OnOneThread) {
  check_against_references(3, 800, 600, 1);
}
TEST(DemoGolden, ShotsInsideEverySceneMatchTheirReferencesAt800x600OnTwoThreads) {
  check_against_references(3, 800, 600, 2);
}
TEST(DemoGolden, ShotsInsideEverySceneMatchTheirReferencesAt800x600OnFourThreads) {
  check_against_references(3, 800, 600, 4);
}

}  // namespace
