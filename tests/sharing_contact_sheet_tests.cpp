/*
 * Checks the contact sheet, which lays shots out in a grid of captioned boxes, together with the
 * choice of the picture that stands for a cell and the PNG writer and reader. One-colour pictures
 * from solid() let at() tell from single pixels where a box begins and ends. Row count and sheet
 * size are worked out by hand from a 256x192 box and a gap of 8 pixels, while box corners and
 * caption height come from sheet_layout.
 */
#include <gtest/gtest.h>

#include "platform/contact_sheet.h"
#include "platform/png_file.h"
#include "test_support.h"

namespace {

// Starts with no pixels and appends three bytes for each, row after row without padding, which is
// the layout at() relies on.
platform::RgbImage solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  platform::RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgb.insert(image.rgb.end(), {r, g, b});
  return image;
}

// Needs x and y inside the picture, as neither is checked. The row is widened to size_t before it
// is multiplied.
std::array<std::uint8_t, 3> at(const platform::RgbImage& image, int x, int y) {
  const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(SharingContactSheet, ShotsFillRowsOfEqualBoxesWithTheirCaptionsUnderThem) {
  std::vector<platform::SheetShot> shots;
  for (int i = 0; i < 7; ++i)
    shots.push_back({solid(320, 200, static_cast<std::uint8_t>(30 * i + 40), 0, 0), i == 6 ? "" : "title  1.0 s"});
  const platform::RgbImage sheet = platform::contact_sheet(shots, 3, 256);
  const platform::SheetLayout layout = platform::sheet_layout(7, 3, 256);
  // Seven shots in three columns take two full rows and a third with one shot.
  EXPECT_EQ(layout.rows, 3);
  // A margin of 8, then each box followed by its own gap of 8: 8 + 3 * 264 = 800 pixels.
  EXPECT_EQ(sheet.width, 8 + 3 * (256 + 8));
  EXPECT_EQ(sheet.height, 8 + 3 * (192 + layout.caption_height + 8));
  ASSERT_EQ(sheet.rgb.size(), static_cast<std::size_t>(sheet.width) * sheet.height * 3);

  for (std::size_t i = 0; i < shots.size(); ++i) {
    const int x = layout.box_x(i), y = layout.box_y(i);
    const std::array<std::uint8_t, 3> colour{static_cast<std::uint8_t>(30 * i + 40), 0, 0};
    // 320x200 stood at 4:3: it fills its box corner to corner.
    EXPECT_EQ(at(sheet, x, y), colour) << "shot " << i;
    EXPECT_EQ(at(sheet, x + 255, y + 191), colour) << "shot " << i;
    EXPECT_NE(at(sheet, x - 1, y), colour) << "shot " << i;
    // Text is found by counting pixels of the caption band, just under the box, whose red is above
    // 150. The last shot has an empty caption and must leave no such pixel.
    int inked = 0;
    for (int cy = y + 192; cy < y + 192 + layout.caption_height; ++cy)
      for (int cx = x; cx < x + 256; ++cx) inked += at(sheet, cx, cy)[0] > 150;
    EXPECT_EQ(inked > 0, i != 6) << "caption of shot " << i;
  }
}

TEST(SharingContactSheet, EveryModeFillsItsBoxAt4By3AndAnotherShapeIsCentredBetweenBlackBars) {
  const std::array<std::uint8_t, 3> black{0, 0, 0}, green{0, 200, 0};
  // 1280x1024 stood at 4:3 on the monitor: it fills the 256x192 box.
  const platform::RgbImage large = platform::contact_sheet({{solid(1280, 1024, 0, 200, 0), "x"}}, 3, 256);
  EXPECT_EQ(large.width, 8 + 256 + 8);  // one shot: one column wide
  // 8 + 96 is the middle row of the box: the margin plus half of 192.
  EXPECT_EQ(at(large, 8, 8 + 96), green);
  EXPECT_EQ(at(large, 8 + 255, 8 + 96), green);
  // A square picture in the same box: 192 wide, 32 black columns each side.
  const platform::RgbImage square = platform::contact_sheet({{solid(300, 300, 0, 200, 0), "x"}}, 3, 256);
  EXPECT_EQ(at(square, 8 + 31, 8 + 96), black);
  EXPECT_EQ(at(square, 8 + 32, 8 + 96), green);
  EXPECT_EQ(at(square, 8 + 223, 8 + 96), green);
  EXPECT_EQ(at(square, 8 + 224, 8 + 96), black);
}

TEST(SharingContactSheet, ACellShowsTheFirstShotWithSomethingToSeeElseTheBrightest) {
  // dim is not quite black, yet it counts as too dark to see: with lit after it, lit is picked,
  // and it wins only among darker pictures. Two equal blacks give the first.
  const platform::RgbImage black = solid(4, 4, 0, 0, 0), dim = solid(4, 4, 6, 6, 6), lit = solid(4, 4, 90, 40, 10);
  struct Case {
    std::vector<const platform::RgbImage*> candidates;
    std::size_t picked;
  };
  const Case cases[] = {
      {{&lit, &black}, 0},       {{&black, &lit}, 1}, {{&black, &dim, &lit}, 2},
      {{&black, &dim, &black}, 1},  // all in a fade: the least dark
      {{&black, &black}, 0},     {{&lit}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::pick_visible(c.candidates), c.picked);
}

TEST(SharingContactSheet, APngReadsBackAsItWasWritten) {
  const std::string path = test_support::scratch_dir("sharing-png") + "/round.png";
  // Eighteen different bytes, so that swapped channels, columns or rows would all show up in the
  // comparison.
  platform::RgbImage image{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}};
  std::string error;
  ASSERT_TRUE(platform::write_png(path, image, error)) << error;
  platform::RgbImage back;
  ASSERT_TRUE(platform::read_png(path, back, error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgb, image.rgb);
  EXPECT_FALSE(platform::read_png(path + ".missing", back, error));
  EXPECT_NE(error.find("round.png.missing"), std::string::npos) << error;
}

}  // namespace
