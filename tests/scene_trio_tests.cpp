/*
 * Runs the whole trio scene on a simulated machine and checks what it showed, traced and left in
 * memory. Each test builds a SceneSetup with trio(), which puts the demo in the state the scene
 * expects; run_3d_scene then plays it and returns a SceneRun with the frames, palettes, trace
 * lines and blocks. Hooks in the setup look into the demo while it is running, and write to locals
 * of the test that have to outlive the run. Most checks are keyed by the scene clock a frame was
 * drawn for, not by the frame's index.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "display/backgrounds.h"
#include "display/colorix.h"
#include "display/palette_ops.h"
#include "display/pictures.h"
#include "display/video.h"
#include "engine/map_builders.h"
#include "scene_3d_support.h"
#include "scenes/scene_ops.h"
#include "scenes/trio_scene.h"

namespace {

using test_support::block;
using test_support::FadeOp;
using test_support::one_retrace;
using test_support::SceneRun;
using test_support::SceneSetup;

// The state the bump scene hands on: the pair scene's preparation (spare light map with the banded
// map, the playing module, map.scf as texture with its colours in base_colours, the two bump maps,
// the bump buffers and picture as frame_buffer), 320x200 set, the chosen mode's geometry published.
void enter_after_bump_scene(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  engine::Engine& e = demo.engine;
  test_support::enter_with_banded_spare_map(demo);
  display::load_texture(d, m, "map.scf");
  // load_texture has to come first: it sets the pointer copied here, and the base colours that
  // build_bump_maps reads next.
  e.maps.texture = d.current_texture;
  engine::build_bump_maps(e, m, d.base_colours.data());
  // These two blocks and the picture lie above the bump maps. The F3 test expects them gone once
  // the scene is running, while map.scf and the bump maps are still there.
  m.alloc_required(260176, "bump_normals");
  m.alloc_required(65044, "bump_screen");
  display::load_as_frame(d, m, "gfx1b.scx");
  // set_video_mode goes by resolution_choice, so the choice is 1 just for this call and is then
  // put back for the scene's own mode change.
  const int chosen = d.resolution_choice;
  d.resolution_choice = 1;
  display::set_video_mode(d, m);
  d.resolution_choice = chosen;
  m.enable_key_capture();
  // A key pressed before the scene must not end it.
  m.set_last_key(scenes::escape_scan_code);
}

// The blocks the scene must not touch: the expected lists, in mid-scene and at the end, both begin
// with them.
const std::string& before_trio_blocks = test_support::banded_spare_map_blocks;
// 512 * 512 = 262144 pixels and the 778 bytes ahead of them make the 262922 seen in the load
// lines.
const std::uint32_t map_file_bytes = display::colorix_file_bytes(512, 512);

// With no keys the scene plays to its end. Callers add the prepare and after hooks they need to
// the returned setup.
SceneSetup trio(std::string name, int choice, std::string keys = "") {
  SceneSetup s;
  s.name = "trio_" + std::move(name);
  s.resolution_choice = choice;
  s.keys = std::move(keys);
  s.enter = enter_after_bump_scene;
  s.scene = scenes::trio_scene;
  return s;
}

// A file that cannot be opened gives an empty vector, so the caller checks the size before
// indexing.
std::vector<std::uint8_t> data_file(const std::string& name) {
  std::ifstream in(std::string(ZEPHYRA_BINARY_DIR "/data/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// --- Timeline, objects, blocks ---

TEST(TrioScene, RunsEightPhasesOnOneClockThenThePageAndLeavesTheSkullMapsAsTheNewestBlocks) {
  // Noted before the scene and compared as a pointer afterwards: the scene must end with the same
  // light map in use, not merely an equal one.
  std::uint8_t* radial = nullptr;
  bool light_map_radial_after = false;
  std::vector<std::uint8_t> eye_pixels_after;
  SceneSetup s = trio("timeline", 1);
  s.prepare = [&](startup::Demo& demo, test_support::SceneTap&) { radial = demo.engine.maps.light_map; };
  s.after = [&](startup::Demo& demo) {
    light_map_radial_after = demo.engine.maps.light_map == radial;
    const std::uint8_t* p = demo.scenes.skull_pictures.eye_map.pixels();
    // Copied while the demo is at hand, for comparison with the file after the run.
    eye_pixels_after.assign(p, p + 512 * 512);
  };
  const SceneRun run = test_support::run_3d_scene(s);
  ASSERT_TRUE(run.returned);
  // A phase starts at the first clock value the one before refuses: phase 1 stops below 1050, so
  // phase 2 starts at 1050; phase 2 still draws 1170, so phase 3 starts at 1171. The clock goes
  // back to 0 for phases 9 and 11. The page is shown in mode 2 although the test chose mode 1.
  const std::vector<std::string> expected = {
      "mode choice=1 width=320 height=200",
      "load file=fond2.scf bytes=262922",
      "phase scene=trio_scene n=1 clock=0",
      "phase scene=trio_scene n=2 clock=1050",
      "phase scene=trio_scene n=3 clock=1171",
      "phase scene=trio_scene n=4 clock=1291",
      "phase scene=trio_scene n=5 clock=1921",
      "phase scene=trio_scene n=6 clock=2041",
      "phase scene=trio_scene n=7 clock=2161",
      "phase scene=trio_scene n=8 clock=2441",
      "load file=gfx2.scf bytes=307978",
      "mode choice=2 width=640 height=480",
      "phase scene=trio_scene n=9 clock=0",
      "load file=skullmap.scf bytes=262922",
      "load file=eyemap.scf bytes=262922",
      "phase scene=trio_scene n=10 clock=71",
      "phase scene=trio_scene n=11 clock=0",
  };
  EXPECT_EQ(run.timeline(), expected);

  // Object 2 in mode 5 until the first white, then object 3 and object 4 in mode 4.
  for (const test_support::ShownFrame& f : run.frames) {
    // The limits belong to the earlier object: clock 1170 still shows object 2, and 1171 is the
    // first frame of object 3.
    const int object = f.clock <= 1170 ? 2 : f.clock <= 2040 ? 3 : 4;
    EXPECT_EQ(f.first_object, object) << "clock " << f.clock;
    EXPECT_EQ(f.last_object, object) << "clock " << f.clock;
    EXPECT_EQ(f.render_mode, object == 2 ? 5 : 4) << "clock " << f.clock;
  }
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.frames.front().clock, 0u);
  EXPECT_EQ(run.frames.back().clock, 2510u);

  // The background, the texture, the bump maps and both screen buffers must be gone; only the two
  // skull maps are added to what was there before.
  EXPECT_EQ(run.blocks_after,
            before_trio_blocks + "," + block("skullmap.scf", map_file_bytes) + "," + block("eyemap.scf", map_file_bytes));
  EXPECT_TRUE(light_map_radial_after);
  EXPECT_EQ(run.screen_width_after, 640);
  EXPECT_TRUE(run.screen_black_after);
  // eyemap.scf's colours 0..7 became 8..15.
  const std::vector<std::uint8_t> eyemap = data_file("eyemap.scf");
  ASSERT_EQ(eyemap.size(), map_file_bytes);
  // A step of 997 takes 263 samples, and as it shares no factor with the row length of 512, they
  // fall in changing columns. The file's pixels start at byte 778; a 3 there must have become 11.
  for (std::size_t i = 0; i < eye_pixels_after.size(); i += 997)
    ASSERT_EQ(eye_pixels_after[i], static_cast<std::uint8_t>(eyemap[778 + i] + 8)) << "pixel " << i;
}

// --- Poses and fades ---

struct PoseCase {
  std::uint32_t clock;
  int object;
  std::int16_t offset_x;
  std::int32_t view_distance;
  std::uint16_t angle_x, angle_y, angle_z;
};

TEST(TrioScene, EachFrameTakesThePoseOfItsClockAndEachPhaseFadesByItsOwnLevel) {
  display::Palette target{};
  SceneSetup s = trio("poses", 1);
  s.prepare = [&](startup::Demo& demo, test_support::SceneTap& tap) {
    tap.on_trace = [&](std::string_view line) {
      // The space after n=1 matters: without it the lines of phases 10 and 11 would match too and
      // replace the palette that the fades are worked out from.
      if (line.rfind("phase scene=trio_scene n=1 ", 0) == 0) target = demo.display.target_palette;
    };
  };
  const SceneRun run = test_support::run_3d_scene(s);
  ASSERT_TRUE(run.returned);
  // The first frame drawn for a clock value. The clock moves one tick a retrace, now and then none
  // or two, so a value may be missing; the ones looked up here are all drawn.
  auto at = [&run](std::uint32_t clock) {
    std::size_t i = 0;
    while (i < run.frames.size() && run.frames[i].clock != clock) ++i;
    if (i == run.frames.size()) ADD_FAILURE() << "no frame at clock " << clock;
    // A missing clock value is reported as a failure, and the last frame stands in so that the
    // lookups after it stay in range.
    return std::min(i, run.frames.size() - 1);
  };

  // The first three offsets lie on one line, 30 for each tick left until 1050: 31500 at clock 0, 2
  // * 30 = 60 at 1048, and 0 at 1050.
  const PoseCase poses[] = {
      {0, 2, 31500, 200, 1023, 1002, 259},   // far out on its arm
      {1048, 2, 60, 200, 173, 26, 331},      // the arm nearly gone
      {1050, 2, 0, 200, 175, 30, 337},       // at the pivot, at the distance set before the flight
      {1500, 3, 0, 196, 625, 930, 663},      // backing off in the swing
      {2300, 4, 0, 200, 401, 482, 1015},
  };
  for (const PoseCase& c : poses) {
    const test_support::ShownFrame& f = run.frames[at(c.clock)];
    const engine::ObjectPose& p = f.poses[static_cast<std::size_t>(c.object)];
    EXPECT_EQ(p.offset_x, c.offset_x) << "clock " << c.clock;
    EXPECT_EQ(f.view_distance, c.view_distance) << "clock " << c.clock;
    EXPECT_EQ(p.angle_x, c.angle_x) << "clock " << c.clock;
    EXPECT_EQ(p.angle_y, c.angle_y) << "clock " << c.clock;
    EXPECT_EQ(p.angle_z, c.angle_z) << "clock " << c.clock;
  }

  // The fade after each frame, by the clock the frame was drawn for.
  for (std::size_t i = 0; i < run.frames.size(); ++i) {
    const int t = static_cast<int>(run.frames[i].clock);
    const display::Palette* written = run.fade_after(i);
    // Stays empty for the clocks at which no palette may be written after the frame.
    std::optional<display::Palette> expected;
    // The level moves one step every two ticks. Brightening runs from 0 at 1050 to 60 at 1170;
    // coming from white runs from 63 at 1171 down to 3 at 1290. The closing fade moves a step
    // every tick and passes 63 at 2503.
    if (t > 1049 && t <= 1170) expected = faded(target, FadeOp::brighten, (t - 1050) >> 1);
    else if (t > 1170 && t <= 1290) expected = faded(target, FadeOp::from_white, 63 - ((t - 1170) >> 1));
    else if (t > 1920 && t <= 2040) expected = faded(target, FadeOp::brighten, (t - 1920) >> 1);
    else if (t > 2040 && t <= 2160) expected = faded(target, FadeOp::from_white, 63 - ((t - 2040) >> 1));
    else if (t > 2160 && t <= 2440) expected = target;
    else if (t > 2440) expected = faded(target, FadeOp::down, t - 2440);
    if (!expected) {
      // Phases A and D fade nothing after their frames.
      EXPECT_EQ(written, nullptr) << "clock " << t;
    } else {
      // Stops the test here if no palette was written, before the pointer is followed.
      ASSERT_NE(written, nullptr) << "clock " << t;
      EXPECT_EQ(*written, *expected) << "clock " << t;
    }
  }
  const display::Palette white = faded(target, FadeOp::brighten, 63);
  // From here on the levels are plain numbers, so a mistake in the formulas above cannot hide
  // itself.
  EXPECT_EQ(*run.fade_after(at(1170)), faded(target, FadeOp::brighten, 60));
  EXPECT_EQ(*run.fade_after(at(1171)), white) << "object 3 comes out of full white";
  EXPECT_EQ(*run.fade_after(at(1290)), faded(target, FadeOp::from_white, 3));
  // palettes_before counts the palettes written before a frame, so one less is the index of the
  // newest. It must be the full target, because the fade before it stopped at level 3.
  EXPECT_EQ(run.palettes[run.frames[at(1291)].palettes_before - 1], target) << "phase D starts from the full palette";
  EXPECT_EQ(run.palettes[run.frames[at(2161)].palettes_before - 1], target) << "so does phase G";
  EXPECT_EQ(*run.fade_after(at(2503)), display::Palette{}) << "level 63 and above: black";
}

// --- Escape ---

struct EscapeCase {
  double seconds;
  std::string last_phase;  // the phase the key ended
};

TEST(TrioScene, EscapeEndsTheProgramWithinOneFrameInEveryPhaseAndOnThePage) {
  // The clock runs at about 70 ticks a second: 17 s is near 1190, inside phase 3 (1171 to 1290),
  // and 35.6 s is near 2492, inside phase 8 (2441 to 2510).
  const EscapeCase cases[] = {
      {5.0, "n=1"},    // flying in
      {17.0, "n=3"},   // object 3 out of the white
      {35.6, "n=8"},   // the fade to black
      {45.0, "n=10"},  // the page's hold
  };
  for (const EscapeCase& c : cases) {
    const SceneRun run =
        test_support::run_3d_scene(trio("escape_" + c.last_phase.substr(2), 1, test_support::escape_at(c.seconds)));
    test_support::expect_ended_by_escape(run, c.seconds, c.last_phase, one_retrace);
  }
}

// --- Resolution keys over the background ---

std::uint64_t buffer_hash(const std::uint8_t* p, std::uint32_t bytes) {
  std::uint64_t h = 1469598103934665603ull;
  // Each byte is mixed in before the multiplication, so the order of the bytes counts as well as
  // their values. The product wraps at 64 bits. The result is only compared between two runs,
  // never with a stored number.
  for (std::uint32_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct KeyWatch {
  // Also serves as the mark that the first such frame has been seen.
  std::optional<std::uint64_t> background_hash;  // of the first frame in 800x600
  std::string blocks_then;
  display::Palette dac_before{}, dac_then{};
};

// The hooks hold `watch` by reference, so it must live until the run is over.
SceneSetup watching_800(std::string name, int choice, std::string keys, KeyWatch& watch) {
  SceneSetup s = trio(std::move(name), choice, std::move(keys));
  s.prepare = [&watch](startup::Demo& demo, test_support::SceneTap& tap) {
    tap.on_frame = [&watch, &demo, &tap](const test_support::ShownFrame& f) {
      if (f.width != 800) {
        // Overwritten at each frame in another width, so it ends up with the colours of the last
        // frame before the switch. A run begun in 800x600 leaves it all zero.
        watch.dac_before = tap.host.snapshot().dac;
        return;
      }
      if (watch.background_hash) return;
      // Only the bytes of the picture are hashed, not the rounding at the end of the block.
      watch.background_hash = buffer_hash(demo.display.background_buffer, demo.display.geometry.frame_bytes());
      watch.blocks_then = tap.host.arena().describe();
      watch.dac_then = tap.host.snapshot().dac;
    };
  };
  return s;
}

// The two runs reach their first 800x600 frame at different clocks, so the frames themselves would
// differ. The background buffer holds no objects and can be compared directly.
TEST(TrioScene, F3RebuildsTheBackgroundAt800x600KeepingThePaletteAndTheBlockOrder) {
  KeyWatch direct, switched;
  const SceneRun at_800 = test_support::run_3d_scene(watching_800("key_direct", 3, "", direct));
  // 20 s is near clock 1400, inside phase 4, which runs from 1291 to 1920.
  const SceneRun run = test_support::run_3d_scene(watching_800("key_f3", 2, "20:f3", switched));
  ASSERT_TRUE(run.returned);
  // Needed before the comparison, since two empty optionals would be equal.
  ASSERT_TRUE(switched.background_hash.has_value());
  EXPECT_EQ(switched.background_hash, direct.background_hash) << "the same background as a scene begun in 800x600";
  EXPECT_EQ(switched.dac_then, switched.dac_before) << "the new mode shows the old colours";
  const std::string frame_bytes = std::to_string(platform::round_to_granule(800 * 600));
  // The screen buffers must lie on top again, the frame buffer before the background, with
  // fond2.scf still below them.
  EXPECT_EQ(switched.blocks_then, before_trio_blocks + "," + block("map.scf", map_file_bytes) +
                                      ",bump_column_map:262144,bump_row_map:262144," + block("fond2.scf", map_file_bytes) +
                                      ",frame_buffer:" + frame_bytes + ",background_buffer:" + frame_bytes);
  // The key lands in phase D; the phases go on at their clocks, and the scene ends as usual.
  std::vector<std::string> phases, keyed;
  for (const std::string& line : at_800.timeline())
    if (line.rfind("phase ", 0) == 0) phases.push_back(line);
  // Set at the moment the mode line is met, when `keyed` holds just the phases traced so far:
  // exactly four, the last of them phase 4.
  bool mode_between_4_and_5 = false;
  for (const std::string& line : run.timeline()) {
    if (line.rfind("phase ", 0) == 0) keyed.push_back(line);
    if (line == "mode choice=3 width=800 height=600")
      mode_between_4_and_5 = keyed.size() == 4 && keyed.back() == "phase scene=trio_scene n=4 clock=1291";
  }
  EXPECT_TRUE(mode_between_4_and_5);
  // The clocks are part of these lines, so this also shows that the switch did not shift any later
  // phase.
  EXPECT_EQ(keyed, phases);
  EXPECT_EQ(run.blocks_after, at_800.blocks_after);
}

}  // namespace
