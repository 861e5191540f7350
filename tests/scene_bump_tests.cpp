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

}  // namespace
