#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/math_tables.h"
#include "platform/integer.h"
#include "scene_run.h"
#include "scenes/bump_lighting.h"
#include "scenes/bump_scene.h"
#include "scenes/fire_palette.h"
#include "scenes/pair_scene.h"
#include "scenes/picture_pages.h"

namespace {

using namespace scene_run;

// --- The effect on a picture of our own ---

class BumpLighting : public ::testing::Test {
 protected:
  BumpLighting()
      : picture(scenes::bump_picture_pixels, 0),
        normals(scenes::bump_normals_bytes, 0),
        screen(scenes::bump_screen_bytes, 0x55),
        light_low(engine::map_bytes),
        light_high(engine::map_bytes) {
    engine::build_radial_light_maps(light_low.data(), light_high.data());
  }

  void set_height(int c, int r, std::uint8_t h) { picture[r * scenes::bump_picture_width + c] = h; }
  scenes::BumpSurface surface() {
    scenes::build_bump_normals(picture.data(), normals.data());
    return {normals.data(), light_low.data(), screen.data()};
  }
  int at(int x, int y) const { return screen[y * scenes::bump_screen_width + x]; }
  std::int16_t normal_word(int c, int r, int w) const {
    return platform::load_s16(normals.data() + 4 * (r * scenes::bump_picture_width + c) + 2 * w);
  }
  bool screen_is(std::uint8_t value) const {
    return std::all_of(screen.begin(), screen.begin() + scenes::bump_screen_pixels, [&](std::uint8_t p) { return p == value; });
  }

  std::vector<std::uint8_t> picture, normals, screen, light_low, light_high;
};

struct LitPixel {
  int x, y;
  int value;
};

TEST_F(BumpLighting, OnFlatGroundALightIsADiscFallingTwoLevelsAPixelToItsEdge) {
  const scenes::BumpSurface s = surface();
  scenes::light_first(s, 160, 100);
  const LitPixel expected[] = {
      {159, 99, 126},  // the brightest pixel sits one up and to the left of the light
      {160, 99, 124},  {159, 100, 124},
      {158, 99, 126},  // the map's bright centre lies half a step short of its middle
      {97, 99, 4},     {96, 99, 0},   // distance -62 is the last inside, -63 is outside
      {159, 37, 4},    {159, 36, 0},
      {0, 0, 0},       {319, 199, 0},
  };
  for (const LitPixel& p : expected) EXPECT_EQ(at(p.x, p.y), p.value) << p.x << "," << p.y;
}

TEST_F(BumpLighting, SlopesAreSignedByteDifferencesOfTheNeighbours) {
  set_height(10, 9, 200);  // above (10, 10)
  set_height(10, 11, 51);  // below: 200 - 51 = 149 wraps to -107
  set_height(20, 19, 128);  // above (20, 20), nothing below: exactly -128
  set_height(31, 30, 20);  // right of (30, 30): 0 - 20
  scenes::build_bump_normals(picture.data(), normals.data());
  EXPECT_EQ(normal_word(10, 10, 0), -107);
  EXPECT_EQ(normal_word(20, 20, 0), -128);
  EXPECT_EQ(normal_word(30, 30, 1), -20);
  EXPECT_EQ(normal_word(32, 30, 1), 20);
  EXPECT_EQ(normal_word(31, 29, 0), -20) << "the pixel below (31, 29) is the raised one";
  EXPECT_EQ(normal_word(30, 30, 0), 0);
}

TEST_F(BumpLighting, ThePictureIsShownHalfTurnedAndEachSlopeShiftsTheOtherAxis) {
  // A raised picture pixel at (100, 50): the pixel above it, (100, 49), slopes by -20 vertically
  // and lies under screen pixel (220, 151); the one to its left, (99, 50), slopes by -20
  // horizontally under screen pixel (221, 150).
  set_height(100, 50, 20);
  const scenes::BumpSurface s = surface();
  // A light ten pixels left of flat ground's brightest spot for (220, 151): the vertical slope
  // moves the horizontal distance from 10 to -10 (map column 216, row 256).
  scenes::light_first(s, 211, 152);
  EXPECT_EQ(at(220, 151), 108);
  // The horizontal slope moves the vertical distance: 0 + -20 gives map row 176, column 296.
  scenes::light_first(s, 212, 151);
  EXPECT_EQ(at(221, 150), 83);
}

TEST_F(BumpLighting, ALightOutOfReachBlackensWithTheFirstLightAndChangesNothingAfter) {
  const scenes::BumpSurface s = surface();
  scenes::light_first(s, -200, 100);
  EXPECT_TRUE(screen_is(0));
  std::fill(screen.begin(), screen.end(), 0x55);
  scenes::light_more(s, 160, 600);
  EXPECT_TRUE(screen_is(0x55));
}

TEST_F(BumpLighting, MoreLightsKeepTheBrighterValueOfEachPixel) {
  const scenes::BumpSurface s = surface();
  scenes::light_first(s, 160, 100);
  const std::vector<std::uint8_t> one_light = screen;
  scenes::light_more(s, 160, 100);
  EXPECT_EQ(screen, one_light) << "the same light again changes nothing";
  scenes::light_more(s, 170, 100);
  EXPECT_EQ(at(159, 99), 126);
  EXPECT_EQ(at(169, 99), 126);
  // Halfway the first light gives 116 (distance 5) and the second 118 (distance -5, nearer the
  // map's bright centre at 254).
  EXPECT_EQ(at(164, 99), 118);
}

TEST(BumpTrails, EachPixelDarkensByEightDownToBlack) {
  std::vector<std::uint8_t> screen(scenes::bump_screen_bytes, 0);
  const int before[] = {0, 5, 8, 9, 127};
  const int after[] = {0, 0, 0, 1, 119};
  for (int i = 0; i < 5; ++i) screen[i * 12345] = static_cast<std::uint8_t>(before[i]);
  scenes::light_trail_fade(screen.data());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(screen[i * 12345], after[i]) << before[i];
}

// --- The scene, after the title and the pair scene have prepared it ---

const std::string bump_begins = "test bump-begins";

void through_bump(startup::Demo& demo) {
  scenes::title_scene(demo, demo.scenes);
  scenes::pair_scene(demo);
  demo.machine.trace(bump_begins);
  scenes::bump_scene(demo);
}

// The title and the pair scene take the same time in every run.
MachineTime bump_start() {
  static const MachineTime at = [] {
    const SceneRun quiet = run_scenes("bump_start", RunSetup{}, [](startup::Demo& demo) {
      scenes::title_scene(demo, demo.scenes);
      scenes::pair_scene(demo);
      demo.machine.trace(bump_begins);
    });
    return quiet.find(bump_begins)->at;
  }();
  return at;
}

MachineTime into_bump(double s) { return bump_start() + at_seconds(s); }

display::Palette fire_palette() {
  display::Palette fire{};
  scenes::build_fire_palette(fire.data());
  return fire;
}

TEST(BumpScene, RunsFourPhasesOnOneClockAndEndsBlackWithTheBlocksUntouched) {
  const SceneRun run = run_scenes("bump_timeline", RunSetup{}.shooting_at({into_bump(25)}), through_bump);
  ASSERT_TRUE(run.scenes_returned);
  const std::vector<std::string> expected = {
      bump_begins,
      "phase scene=bump_scene n=1 clock=0",
      // The flash's retrace passes between the end of phase 1 and the start of phase 2.
      "phase scene=bump_scene n=2 clock=1512",
      "phase scene=bump_scene n=3 clock=2490",
      "phase scene=bump_scene n=4 clock=3446",
  };
  EXPECT_EQ(run.lines({"phase ", "mode ", "music ", "load ", "test "}, bump_begins), expected);
  std::vector<std::uint32_t> circles = run.clocks_between(expected[1], expected[2]);
  ASSERT_GE(circles.size(), 2u);
  circles.pop_back();  // the flash's retrace
  EXPECT_TRUE(went_on_until_past(circles, 1509));
  EXPECT_TRUE(run.ran_until_past(expected[2], expected[3], 2489));
  EXPECT_TRUE(run.ran_until_past(expected[3], expected[4], 3445));
  EXPECT_TRUE(run.ran_until_past(expected[4], "never", 3509));
  EXPECT_EQ(run.find(expected[2])->dac, fire_palette()) << "after the flash the full palette is back";
  EXPECT_EQ(run.blocks_after, after_pair_blocks);
  EXPECT_EQ(run.screen_after.dac, display::Palette{});
  EXPECT_EQ(run.screen_after.width, 320);
  // Mid-scene (phase 2): a lit relief in the effect's colours 0..127 only.
  const std::vector<std::uint8_t>& pixels = run.shots.at(0).screen.pixels;
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p > 0; }), 10000);
  EXPECT_LE(*std::max_element(pixels.begin(), pixels.end()), 127);
}

int lit_pixels(const platform::ScreenSnapshot& shot) {
  return static_cast<int>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [](std::uint8_t p) { return p > 0; }));
}

TEST(BumpScene, TheCirclesLightOneThenTwoThenThreeLights) {
  // Records 0..511 light one light, 512..1023 two, then three (about 7.3 s each).
  const SceneRun run = run_scenes("bump_lights", RunSetup{}.shooting_at({into_bump(3), into_bump(10.5), into_bump(18)}), through_bump);
  ASSERT_EQ(run.shots.size(), 3u);
  const int one = lit_pixels(run.shots[0].screen), two = lit_pixels(run.shots[1].screen), three = lit_pixels(run.shots[2].screen);
  EXPECT_GT(two, one * 3 / 2);
  EXPECT_GT(three, two * 5 / 4);
}

struct BumpEscape {
  double into_bump;
  std::string last_phase;
};

TEST(BumpScene, EscapeEndsTheProgramWithinAFrame) {
  const BumpEscape cases[] = {
      {5.0, "phase scene=bump_scene n=1 clock=0"},
      {40.0, "phase scene=bump_scene n=3 clock=2490"},
  };
  for (const BumpEscape& c : cases) {
    const MachineTime pressed = into_bump(c.into_bump);
    const SceneRun run = run_scenes("bump_escape", RunSetup{}.pressing("esc", pressed), through_bump);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.scenes_returned);
    EXPECT_EQ(run.last_phase(), c.last_phase);
    EXPECT_NE(run.console.find(closing_message), std::string::npos);
    EXPECT_GE(run.ended_at + 1, pressed);
    EXPECT_LE(run.ended_at, pressed + one_retrace);
  }
}

TEST(BumpScene, AnEscapeLeftFromBeforeEndsItAfterTheFirstFrame) {
  const SceneRun run = run_scenes("bump_escape_before", RunSetup{}, [](startup::Demo& demo) {
    scenes::title_scene(demo, demo.scenes);
    scenes::pair_scene(demo);
    demo.machine.set_last_key(scenes::escape_scan_code);  // as if pressed during the preparation
    demo.machine.trace(bump_begins);
    scenes::bump_scene(demo);
  });
  EXPECT_FALSE(run.scenes_returned);
  EXPECT_EQ(run.last_phase(), "phase scene=bump_scene n=1 clock=0");
  EXPECT_LE(run.ended_at, bump_start() + one_retrace);
  EXPECT_NE(run.console.find(closing_message), std::string::npos);
}

TEST(BumpScene, TheDisplayKeysDoNothingHere) {
  const SceneRun quiet = run_scenes("bump_keys_quiet", RunSetup{}, through_bump);
  const SceneRun pressed =
      run_scenes("bump_keys", RunSetup{}.pressing("f3", into_bump(10)).pressing("enter", into_bump(30)), through_bump);
  ASSERT_TRUE(pressed.scenes_returned);
  EXPECT_EQ(pressed.lines({"phase ", "mode "}, bump_begins), quiet.lines({"phase ", "mode "}, bump_begins));
  EXPECT_EQ(pressed.ended_at, quiet.ended_at) << "no pause either";
  EXPECT_EQ(pressed.blocks_after, quiet.blocks_after);
}

}  // namespace
