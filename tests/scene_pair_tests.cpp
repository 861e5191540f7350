/*
 * Plays the title and then the pair scene on the headless host, and checks the scene's phases, its
 * pictures, its reaction to keys and the maps and blocks it leaves for the scenes after it. The
 * title runs first in every test, because the pair scene takes over the music block and frame it
 * leaves. A marker line separates the two in the trace, and pair_start measures when the title
 * ends so that shots and key presses can be given in seconds from the start of the pair scene.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/math_tables.h"
#include "scene_run.h"
#include "scenes/fire_palette.h"
#include "scenes/pair_scene.h"
#include "scenes/picture_pages.h"

namespace {

using namespace scene_run;

// The test writes this line itself. Listing a run from here on leaves out the title's own phases,
// loads and modes.
const std::string pair_begins = "test pair-begins";

void title_then_pair(startup::Demo& demo) {
  scenes::title_scene(demo, demo.scenes);
  demo.machine.trace(pair_begins);
  scenes::pair_scene(demo);
}

// The title is the same for every run, so the pair scene always begins at the same machine time.
MachineTime pair_start() {
  // The title is played once, on the first call, and the time is kept for the whole program. It
  // holds for setups that add only shots or later key presses, which is how the tests here use it.
  static const MachineTime at = [] {
    const SceneRun quiet = run_scenes("pair_start", RunSetup{}, [](startup::Demo& demo) {
      scenes::title_scene(demo, demo.scenes);
      demo.machine.trace(pair_begins);
    });
    return quiet.find(pair_begins)->at;
  }();
  return at;
}

// At 70 ticks a second, 10 s is tick 700 of the scene, which is tick 303 of phase 2 because phase
// 1 takes the first 397.
MachineTime into_pair(double s) { return pair_start() + at_seconds(s); }

// Both bounds are included. Callers start at 1 to leave out the black background of colour 0.
int count_pixels(const platform::ScreenSnapshot& shot, int low, int high) {
  return static_cast<int>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [&](std::uint8_t p) { return p >= low && p <= high; }));
}

TEST(PairScene, RunsItsPhasesByTheClockThenThePageThenChangesTheMusic) {
  const SceneRun run = run_scenes("pair_timeline", RunSetup{}, title_then_pair);
  ASSERT_TRUE(run.scenes_returned);
  const std::vector<std::string> expected = {
      pair_begins,
      // 397 ticks of object 0 alone; the clock starts again for the pair, which recedes from 1095
      // and fades out from 2118.
      "phase scene=pair_scene n=1 clock=0",
      "phase scene=pair_scene n=2 clock=0",
      "phase scene=pair_scene n=3 clock=1095",
      "phase scene=pair_scene n=4 clock=2118",
      "load gfx1.scf",
      "mode choice=2 width=640 height=480",
      "phase scene=pair_scene n=5 clock=0",
      "phase scene=pair_scene n=6 clock=71",
      "phase scene=pair_scene n=7 clock=0",
      "music stop",
      "load morceau2.mxm",
      "load map.scf",
      "load gfx1b.scx",
      "mode choice=1 width=320 height=200",
      "music start file=morceau2.mxm",
  };
  EXPECT_EQ(run.lines({"phase ", "mode ", "music ", "load ", "test "}, pair_begins), expected);
  // Each limit is one tick below the clock at which the next step is due, such as 1094 for the
  // phase that starts at 1095.
  EXPECT_TRUE(run.ran_until_past(expected[1], expected[2], 396));
  EXPECT_TRUE(run.ran_until_past(expected[2], expected[3], 1094));
  EXPECT_TRUE(run.ran_until_past(expected[4], expected[5], 2181));
  EXPECT_TRUE(run.ran_until_past(expected[8], expected[9], 630)) << "the page's hold";
  // The last frame of the fade is black, and the page starts from black.
  EXPECT_EQ(run.find("phase scene=pair_scene n=5 clock=0")->dac, display::Palette{});
}

struct EndCase {
  int choice;
  std::uint32_t frame_block;
};

TEST(PairScene, LeavesExactlyTheBlocksAndSlotsTheBumpAndTrioScenesNeed) {
  // Two frame sizes far apart must end in the same block list, which shows that the frame of the
  // chosen mode is not left behind.
  for (const EndCase c : {EndCase{1, 65536}, EndCase{5, 1310720}}) {
    const SceneRun run = run_scenes("pair_end_" + std::to_string(c.choice), RunSetup{}.in_choice(c.choice),
                                    [&](startup::Demo& demo) {
                                      scenes::title_scene(demo, demo.scenes);
                                      scenes::pair_scene(demo);
                                      const engine::MapSlots& maps = demo.engine.maps;
                                      // Row 256, column 256 of a map. The slots are checked inside
                                      // the body because the demo exists only there. The second
                                      // texture reads 254 where the light map reads 126, so the
                                      // copy lies 128 higher, in the range 128 to 255.
                                      const std::uint32_t middle = 256 * engine::map_side + 256;
                                      EXPECT_EQ(maps.texture, demo.display.current_texture) << "map.scf";
                                      EXPECT_EQ(maps.light_map[middle], 126) << "the radial map";
                                      EXPECT_EQ(maps.second_texture[middle], 254) << "its high copy";
                                      EXPECT_EQ(maps.spare_light_map[middle], 208) << "the banded map";
                                      EXPECT_NE(maps.bump_column_map, nullptr);
                                      // The bump scene's screen starts two whole maps after the
                                      // row map, so these pointers depend on one another and have
                                      // to move together.
                                      EXPECT_EQ(demo.scenes.bump.screen, maps.bump_row_map + 2 * engine::map_bytes);
                                    });
    ASSERT_TRUE(run.scenes_returned) << c.choice;
    EXPECT_EQ(run.blocks_after, after_pair_blocks) << "choice " << c.choice;
    EXPECT_EQ(run.screen_after.width, 320);
    EXPECT_EQ(run.resolution_choice_after, c.choice) << "the 3D scenes after the bump scene use the menu's choice";
    display::Palette fire{};
    scenes::build_fire_palette(fire.data());
    // Only the fire colours are compared, three DAC components to an entry; whatever lies above
    // them is left open.
    EXPECT_TRUE(std::equal(fire.begin(), fire.begin() + 3 * scenes::fire_palette_entries, run.screen_after.dac.begin()));
  }
}

TEST(PairScene, ObjectOneJoinsInPhaseTwoWithTheHighColours) {
  // 3 s in: object 0 alone, in the low map's colours; 10 s in: object 1 too, in colours 128..255.
  const SceneRun run = run_scenes("pair_shots", RunSetup{}.shooting_at({into_pair(3), into_pair(10)}), title_then_pair);
  ASSERT_EQ(run.shots.size(), 2u);
  const platform::ScreenSnapshot& alone = run.shots[0].screen;
  const platform::ScreenSnapshot& pair = run.shots[1].screen;
  EXPECT_GT(count_pixels(alone, 1, 127), 2000);
  EXPECT_EQ(count_pixels(alone, 128, 255), 0);
  EXPECT_GT(count_pixels(pair, 1, 127), 2000);
  EXPECT_GT(count_pixels(pair, 128, 255), 2000);
}

TEST(PairScene, AResolutionKeyRebuildsOnlyTheFrameBufferAndKeepsThePalette) {
  // The shots lie either side of the key press and both fall in phase 2, so the mode change is the
  // only difference expected between them.
  const RunSetup setup = RunSetup{}.pressing("f3", into_pair(8)).shooting_at({into_pair(7), into_pair(12)});
  const SceneRun run = run_scenes("pair_f3", setup, title_then_pair);
  ASSERT_TRUE(run.scenes_returned);
  ASSERT_EQ(run.shots.size(), 2u);
  const Shot& before = run.shots[0];
  const Shot& after = run.shots[1];
  EXPECT_EQ(run.lines({"mode "}, pair_begins).front(), "mode choice=3 width=800 height=600");
  EXPECT_EQ(before.blocks, held_blocks + ",morceau1.mxm:4096,frame_buffer:307200");
  // The frame buffer is the last block in the list, so it can be replaced while those before it
  // stay put. An 800x600 frame needs 480000 bytes, rounded up to 118 * 4096 = 483328.
  EXPECT_EQ(after.blocks, held_blocks + ",morceau1.mxm:4096,frame_buffer:483328");
  EXPECT_EQ(after.screen.width, 800);
  EXPECT_EQ(after.screen.dac, before.screen.dac);
  EXPECT_GT(count_pixels(after.screen, 128, 255), 2000) << "the pair goes on at 800x600";
  // Compared with a run without the key: the mode change must not shift, repeat or drop a phase.
  EXPECT_EQ(run.lines({"phase "}, pair_begins), run_scenes("pair_f3_quiet", RunSetup{}, title_then_pair).lines({"phase "}, pair_begins));
  EXPECT_EQ(run.resolution_choice_after, 3);
}

TEST(PairScene, AKeyPressedBeforeTheSceneIsForgotten) {
  const SceneRun run = run_scenes("pair_key_before", RunSetup{}, [](startup::Demo& demo) {
    scenes::title_scene(demo, demo.scenes);
    // Set after the title has returned, so the pair scene finds Escape waiting. Reaching phase 7
    // proves that it cleared the key before its first check.
    demo.machine.set_last_key(scenes::escape_scan_code);
    scenes::pair_scene(demo);
  });
  EXPECT_TRUE(run.scenes_returned);
  EXPECT_EQ(run.last_phase(), "phase scene=pair_scene n=7 clock=0");
}

// Seconds from the start of the pair scene, and the phase they must fall in. Phase 4 is the
// tightest: it begins at tick 397 + 2118 = 2515, about 35.9 s, and lasts less than a second, so
// 36.5 leaves little room if the phase lengths change.
struct EscapeCase {
  double into_pair;
  std::string last_phase;
};

TEST(PairScene, EscapeInAnyPhaseOrOnThePageEndsTheProgramWithinAFrame) {
  const EscapeCase cases[] = {
      {2.0, "phase scene=pair_scene n=1 clock=0"},
      {20.0, "phase scene=pair_scene n=2 clock=0"},
      {30.0, "phase scene=pair_scene n=3 clock=1095"},
      {36.5, "phase scene=pair_scene n=4 clock=2118"},
      {42.0, "phase scene=pair_scene n=6 clock=71"},
  };
  for (const EscapeCase& c : cases) {
    const MachineTime pressed = into_pair(c.into_pair);
    const SceneRun run = run_scenes("pair_escape", RunSetup{}.pressing("esc", pressed), title_then_pair);
    EXPECT_EQ(run.exit_code, 0) << c.into_pair;
    EXPECT_FALSE(run.scenes_returned) << c.into_pair;
    // The last phase traced shows that the press landed where the case meant it to and that no
    // later phase began.
    EXPECT_EQ(run.last_phase(), c.last_phase) << c.into_pair;
    EXPECT_NE(run.console.find(closing_message), std::string::npos) << c.into_pair;
    EXPECT_GE(run.ended_at + 1, pressed) << c.into_pair;
    EXPECT_LE(run.ended_at, pressed + one_retrace) << c.into_pair;
  }
}

}  // namespace
