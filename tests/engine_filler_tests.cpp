#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/fillers.h"
#include "engine/math_tables.h"
#include "engine/scan_convert.h"
#include "engine/texel_index.h"

namespace {

using namespace engine;

constexpr std::uint8_t untouched = 0xEE;
constexpr std::size_t guard = 70000;  // more than any span could overrun on these screens

// A W x H frame with guard bytes on both sides that no filler may touch.
struct Canvas {
  int width, height;
  std::vector<std::uint8_t> bytes;
  Canvas(int w, int h) : width(w), height(h), bytes(guard + w * h + guard, untouched) {}
  FillTarget target() {
    return {bytes.data() + guard, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
            (width - 1) << 16};
  }
  std::uint8_t at(int row, int column) const { return bytes[guard + row * width + column]; }
  bool drawn(int row, int column) const { return at(row, column) != untouched; }
  int drawn_count() const {
    int n = 0;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) n += drawn(r, c);
    return n;
  }
  bool guards_intact() const {
    for (std::size_t i = 0; i < guard; ++i)
      if (bytes[i] != untouched || bytes[bytes.size() - 1 - i] != untouched) return false;
    return true;
  }
  // Rows as strings of '#' (drawn) and '.' for readable failures.
  std::string picture() const {
    std::string s;
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) s += drawn(r, c) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

FillVertex corner(int row, int column, int u = 0, int v = 0, int u2 = 0, int v2 = 0) {
  return {static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), static_cast<std::int16_t>(u),
          static_cast<std::int16_t>(v), static_cast<std::int16_t>(u2), static_cast<std::int16_t>(v2)};
}

// A map whose texel at index i is the given function of i.
template <typename F>
std::vector<std::uint8_t> map_of(F f) {
  std::vector<std::uint8_t> map(map_bytes);
  for (std::uint32_t i = 0; i < map_bytes; ++i) map[i] = static_cast<std::uint8_t>(f(i));
  return map;
}

TEST(ScanConversion, RightTriangleCoversTheRowsBelowItsTopCornerEachFromTheLongEdge) {
  Canvas canvas(20, 20);
  fill_gouraud(canvas.target(), corner(0, 0, 9), corner(10, 0, 9), corner(10, 10, 9));
  EXPECT_EQ(canvas.drawn_count(), 65) << canvas.picture();
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c) EXPECT_EQ(canvas.drawn(r, c), r >= 1 && r <= 10 && c <= r) << r << "," << c;
  EXPECT_EQ(canvas.at(5, 2), 9);
}

TEST(ScanConversion, RowsOutsideTheScreenAreSkippedOneByOne) {
  Canvas canvas(20, 10);
  fill_gouraud(canvas.target(), corner(5, 0, 9), corner(15, 0, 9), corner(15, 10, 9));
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 20; ++c) EXPECT_EQ(canvas.drawn(r, c), r >= 6 && c <= r - 5) << r << "," << c;
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(ScanConversion, DrawsNothingForTrianglesWithoutRowsOrMiddleWidthOrOnScreenCorners) {
  struct Case { const char* what; FillVertex a, b, c; };
  const Case cases[] = {
      {"three corners on one row", corner(4, 1), corner(4, 8), corner(4, 15)},
      {"middle corner on the long edge", corner(0, 0), corner(5, 5), corner(10, 10)},
      {"columns outside on both sides", corner(0, -100), corner(10, 120), corner(19, 120)},
      {"rows outside on both sides", corner(-5, 3), corner(30, 10), corner(40, 0)},
      {"all corners in one place", corner(3, 3), corner(3, 3), corner(3, 3)},
  };
  for (const Case& c : cases) {
    Canvas canvas(20, 20);
    fill_gouraud(canvas.target(), c.a, c.b, c.c);
    EXPECT_EQ(canvas.drawn_count(), 0) << c.what << "\n" << canvas.picture();
  }
}

TEST(ScanConversion, FlatTopAndFlatBottomCoverTheirFlatEdgesRowOnly) {
  Canvas flat_top(20, 20), flat_bottom(20, 20);
  fill_gouraud(flat_top.target(), corner(2, 2), corner(2, 12), corner(12, 2));
  fill_gouraud(flat_bottom.target(), corner(2, 2), corner(12, 12), corner(12, 2));
  for (int c = 0; c < 20; ++c) {
    EXPECT_EQ(flat_top.drawn(2, c), c >= 2 && c <= 12) << c;  // the middle corner shares the top row
    EXPECT_FALSE(flat_top.drawn(12, c)) << c;
    EXPECT_FALSE(flat_bottom.drawn(2, c)) << c;
    EXPECT_EQ(flat_bottom.drawn(12, c), c >= 2 && c <= 12) << c;
  }
}

TEST(ScanConversion, MiddleCornerIsTheFirstOfBCAThatIsNotOnTheTopOrBottomsPlace) {
  // b repeats the top corner, so c is the middle one; any order of the same corners draws the same.
  Canvas reference(20, 20);
  fill_gouraud(reference.target(), corner(0, 0, 9), corner(10, 0, 9), corner(10, 10, 9));
  Canvas repeated(20, 20);
  fill_gouraud(repeated.target(), corner(10, 10, 9), corner(0, 0, 9), corner(10, 0, 9));
  EXPECT_EQ(repeated.bytes, reference.bytes) << repeated.picture();
}

// A flat triangle whose long edge is the vertical line at `long_column` (rows 0..20) and whose
// middle corner sits 20 columns to the side at row 10, with U 0 on the long edge and 20 at the
// middle corner: one texel column per pixel across row 10.
void fill_ramp(Canvas& canvas, const std::vector<std::uint8_t>& map, int long_column, int middle_column) {
  fill_textured(canvas.target(), map.data(), corner(0, long_column, 0, 0), corner(10, middle_column, 20, 0),
                corner(20, long_column, 0, 0));
}

TEST(ScanConversion, ASpanStartingLeftOfTheScreenBeginsAtColumn0AdvancedByTheColumnsCutOff) {
  const auto columns = map_of([](std::uint32_t i) { return i % 512; });
  Canvas canvas(40, 24);
  fill_ramp(canvas, columns, -5, 15);
  for (int c = 0; c <= 15; ++c) EXPECT_EQ(canvas.at(10, c), 5 + c) << c;
  EXPECT_FALSE(canvas.drawn(10, 16));
}

TEST(ScanConversion, ASpanStartingRightOfTheScreenBeginsAtTheLastColumnAdvancedByTheColumnsCutOff) {
  const auto columns = map_of([](std::uint32_t i) { return i % 512; });
  Canvas canvas(40, 24);
  fill_ramp(canvas, columns, 40 + 3, 40 - 17);  // drawn leftward from column 43
  for (int c = 39; c >= 23; --c) EXPECT_EQ(canvas.at(10, c), 4 + (39 - c)) << c;
  EXPECT_FALSE(canvas.drawn(10, 22));
}

TEST(ScanConversion, SpansNeverLeaveTheirRowWhereRoundingCrossesTheEdges) {
  // Near the top corner the short edge lands left of the long one and the run heads left from
  // column 0: nothing may reach the byte before the frame or the end of a row.
  Canvas canvas(20, 10);
  fill_gouraud(canvas.target(), corner(5, 0, 7), corner(3, -1, 7), corner(-1, 2, 7));
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(ScanConversion, HugeAndWildTrianglesNeverWriteOutsideTheFrame) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> any16(-32768, 32767), near(-60, 100);
  const auto map = map_of([](std::uint32_t i) { return i * 31 + 1; });
  const std::vector<std::uint8_t> zero(map_bytes, 0), offsets(map_bytes, 120);
  const FillMaps maps{map.data(), map.data(), offsets.data(), offsets.data()};
  const std::vector<std::uint32_t> texels = pack_bump_texels(maps.texture, maps.bump_column_map, maps.bump_row_map);
  Canvas canvas(64, 40);
  for (int n = 0; n < 3000; ++n) {
    auto pick = [&] { return n % 2 ? any16(random) : near(random); };
    const FillVertex a = corner(pick(), pick(), any16(random), any16(random), any16(random), any16(random));
    const FillVertex b = corner(pick(), pick(), any16(random), any16(random), any16(random), any16(random));
    const FillVertex c = corner(pick(), pick(), any16(random), any16(random), any16(random), any16(random));
    fill_gouraud(canvas.target(), a, b, c);
    fill_textured(canvas.target(), map.data(), a, b, c);
    fill_lit_textured(canvas.target(), maps, a, b, c);
    fill_bump_textured(canvas.target(), maps, a, b, c);
    fill_bump_texels(canvas.target(), texels.data(), map.data(), a, b, c);
    ASSERT_TRUE(canvas.guards_intact()) << "triangle " << n;
  }
}

// A triangle planned once and drawn band by band (the rows of other bands and off the screen
// stepped over at once) has the bytes of the triangle drawn whole, for bands of any height,
// including bands reaching past the screen and triangles reaching far beyond it.
TEST(ScanConversion, ATriangleDrawnBandByBandHasTheBytesOfTheTriangleDrawnWhole) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> any16(-32768, 32767), near(-70, 110), value(-2000, 2000);
  const auto map = map_of([](std::uint32_t i) { return i * 29 + (i >> 9) * 3; });
  const auto light = map_of([](std::uint32_t i) { return (i >> 3) ^ (i >> 12); });
  const FillMaps maps{map.data(), light.data(), nullptr, nullptr};
  for (const int band_rows : {1, 3, 8, 17, 64}) {
    for (int n = 0; n < 400; ++n) {
      auto pick = [&] { return n % 5 == 4 ? any16(random) : near(random); };
      auto any_corner = [&] { return corner(pick(), pick(), value(random), value(random), value(random), value(random)); };
      const FillVertex a = any_corner(), b = any_corner(), c = any_corner();
      Canvas whole(64, 40), banded(64, 40), alone(64, 40);
      fill_textured(whole.target(), map.data(), a, b, c);
      fill_lit_textured(whole.target(), maps, a, b, c);
      for (const FillerKind kind : {FillerKind::textured, FillerKind::lit_textured}) {
        TrianglePlan plan;
        if (!plan_fill(kind, banded.target(), a, b, c, plan)) continue;
        // From a band above the screen to one below it.
        for (int first = -band_rows; first < 40 + band_rows; first += band_rows) {
          FillTarget rows = banded.target();
          rows.first_row = first;
          rows.end_row = first + band_rows;
          if (!touches_rows(plan, rows)) continue;
          // The band alone as well, to see that it keeps to its rows.
          std::fill(alone.bytes.begin() + guard, alone.bytes.end() - guard, untouched);
          FillTarget alone_rows = alone.target();
          alone_rows.first_row = rows.first_row;
          alone_rows.end_row = rows.end_row;
          for (const FillTarget& target : {rows, alone_rows}) {
            if (kind == FillerKind::textured)
              draw_planned_textured(target, map.data(), plan);
            else
              draw_planned_lit_textured(target, maps, plan);
          }
          for (int r = 0; r < 40; ++r)
            for (int col = 0; col < 64 && (r < first || r >= first + band_rows); ++col)
              ASSERT_FALSE(alone.drawn(r, col)) << "the band from row " << first << " wrote row " << r;
          ASSERT_TRUE(alone.guards_intact());
        }
      }
      ASSERT_EQ(banded.bytes, whole.bytes) << "bands of " << band_rows << " rows, triangle " << n;
    }
  }
}

TEST(ScanConversion, OnScreenPixelsDoNotDependOnHowFarTheTriangleReachesOffScreen) {
  // The same triangle on a frame 50 columns wider and shifted by 50: where both frames show it, the
  // values agree, so clipping at the left edge keeps texture and lighting aligned.
  const auto map = map_of([](std::uint32_t i) { return (i * 7) ^ (i >> 9); });
  const std::vector<std::uint8_t> light = map_of([](std::uint32_t i) { return i >> 11; });
  const FillMaps maps{map.data(), light.data(), nullptr, nullptr};
  const FillVertex a = corner(0, -30, 10, 5, 40, 300), b = corner(25, 37, 200, 80, 90, 260), c = corner(49, -8, 60, 190, 3, 20);
  auto shifted = [](FillVertex v) { v.column = static_cast<std::int16_t>(v.column + 50); return v; };
  Canvas narrow(60, 50), wide(110, 50), narrow_lit(60, 50), wide_lit(110, 50);
  fill_textured(narrow.target(), map.data(), a, b, c);
  fill_textured(wide.target(), map.data(), shifted(a), shifted(b), shifted(c));
  fill_lit_textured(narrow_lit.target(), maps, a, b, c);
  fill_lit_textured(wide_lit.target(), maps, shifted(a), shifted(b), shifted(c));
  int compared = 0;
  for (int r = 0; r < 50; ++r) {
    for (int col = 0; col < 60; ++col) {
      ASSERT_EQ(narrow.at(r, col), wide.at(r, col + 50)) << r << "," << col;
      ASSERT_EQ(narrow_lit.at(r, col), wide_lit.at(r, col + 50)) << r << "," << col;
      compared += narrow.drawn(r, col);
    }
  }
  EXPECT_GT(compared, 500);
  EXPECT_GT(wide.drawn_count(), compared);  // the wide frame shows the part cut off
}

// Long runs work out several pixels at once; each pixel must still be the one its own position
// gives: values + j gradients, wrapping, at the j-th pixel in the drawing direction.
TEST(ScanConversion, EveryPixelOfARunOfAnyLengthIsTheOneItsPositionGives) {
  std::mt19937 random32(7);
  auto random = [&random32] { return static_cast<std::uint32_t>(random32()); };
  const auto map = map_of([](std::uint32_t i) { return i * 13 + (i >> 9) * 5; });
  auto indices = [](const auto& k) { return std::array{(((k[1] >> 7) & 0x3FE00u) + (k[0] >> 16)) & map_index_mask}; };
  auto colour = [&map](const std::array<std::uint32_t, 1>& at) { return map[at[0]]; };
  for (int count = 1; count <= 40; ++count) {
    for (int direction : {1, -1}) {
      std::vector<std::uint8_t> row(48, untouched);
      const int first = direction > 0 ? 2 : 45;
      const std::array<std::uint32_t, 2> values{random(), random()}, gradients{random(), random()};
      const auto lanes = LaneSteps<2>::of(gradients);
      write_run(Span<2>{row.data(), first, count, direction, values, gradients, &lanes}, indices, colour);
      for (int j = 0; j < count; ++j) {
        const std::array<std::uint32_t, 2> at{values[0] + j * gradients[0], values[1] + j * gradients[1]};
        ASSERT_EQ(row[first + j * direction], colour(indices(at))) << "run of " << count << ", pixel " << j;
      }
      const int low = std::min(first, first + (count - 1) * direction), high = std::max(first, first + (count - 1) * direction);
      for (int x = 0; x < 48; ++x)
        if (x < low || x > high) {
          ASSERT_EQ(row[x], untouched) << "run of " << count << " wrote column " << x;
        }
    }
  }
}

// The same for four values and the index pairs the four-value fillers read, whose short runs keep
// one pixel's values side by side: every row and column of both pairs, from random values, in
// both forms (the packed bump filler holds pair 2's index from bit 14 up).
TEST(ScanConversion, EveryPixelOfAFourValueRunReadsTheTexelsItsPositionGives) {
  auto check = [](const auto& indices, auto expected_of, const char* form) {
    std::mt19937 random32(11);
    auto random = [&random32] { return static_cast<std::uint32_t>(random32()); };
    for (int count = 1; count <= 40; ++count) {
      for (int direction : {1, -1}) {
        for (int trial = 0; trial < 20; ++trial) {
          std::array<std::uint32_t, 4> values, gradients;
          for (int i = 0; i < 4; ++i) values[i] = random(), gradients[i] = random();
          const auto lanes = LaneSteps<4>::of(gradients);
          std::vector<std::array<std::uint32_t, 2>> read;
          auto record = [&read](const std::array<std::uint32_t, 2>& at) {
            read.push_back(at);
            return std::uint8_t{0};
          };
          std::vector<std::uint8_t> row(48, untouched);
          write_run(Span<4>{row.data(), direction > 0 ? 2 : 45, count, direction, values, gradients, &lanes},
                    indices, record);
          ASSERT_EQ(static_cast<int>(read.size()), count);
          for (int j = 0; j < count; ++j) {
            std::array<std::uint32_t, 4> at;
            for (int i = 0; i < 4; ++i) at[i] = values[i] + static_cast<std::uint32_t>(j) * gradients[i];
            ASSERT_EQ(read[static_cast<std::size_t>(j)], expected_of(at))
                << form << ": run of " << count << ", pixel " << j;
          }
        }
      }
    }
  };
  check(both_pair_indices,
        [](const std::array<std::uint32_t, 4>& at) {
          return std::array{texel_index(at[0], at[1]), texel_index(at[2], at[3])};
        },
        "both pairs");
  check(packed_bump_indices,
        [](const std::array<std::uint32_t, 4>& at) {
          return std::array{texel_index(at[0], at[1]), texel_index(at[2], at[3]) << bump_displacement_shift};
        },
        "packed bump");
}

TEST(Gouraud, WritesTheIntegerPartOfTheInterpolatedShade) {
  Canvas canvas(40, 24);
  // Shade 10 on the long edge at column 0, 30 at the middle corner 20 columns right: one step per pixel.
  fill_gouraud(canvas.target(), corner(0, 0, 10), corner(10, 20, 30), corner(20, 0, 10));
  for (int c = 0; c <= 20; ++c) EXPECT_EQ(canvas.at(10, c), 10 + c) << c;
}

TEST(Textured, WritesTexelsUnchangedAndColour0LikeAnyOther) {
  const std::vector<std::uint8_t> sevens(map_bytes, 7), zeros(map_bytes, 0);
  Canvas canvas(40, 24), black(40, 24);
  fill_textured(canvas.target(), sevens.data(), corner(1, 1, 0, 0), corner(20, 5, 300, 100), corner(8, 30, 50, 500));
  fill_textured(black.target(), zeros.data(), corner(1, 1, 0, 0), corner(20, 5, 300, 100), corner(8, 30, 50, 500));
  ASSERT_GT(canvas.drawn_count(), 200);
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 40; ++c) {
      EXPECT_EQ(black.drawn(r, c), canvas.drawn(r, c));
      if (!canvas.drawn(r, c)) continue;
      EXPECT_EQ(canvas.at(r, c), 7);
      EXPECT_EQ(black.at(r, c), 0);
    }
}

TEST(Textured, TexelIndexWrapsRowsAroundTheMapAndRunsColumnsOnIntoTheNextRow) {
  const auto map = map_of([](std::uint32_t i) { return (i / 512) * 3 + (i % 512) * 5; });
  auto texel = [&map](std::uint32_t column, std::uint32_t row) { return map[(row * 512 + column) & map_index_mask]; };
  struct Case { const char* what; int u, v; std::uint8_t expected; };
  const Case cases[] = {
      {"plain texel", 17, 40, texel(17, 40)},
      {"row 512 is row 0", 9, 512, texel(9, 0)},
      {"row 515 is row 3", 9, 515, texel(9, 3)},
      {"column 512 is the next row's first texel", 512, 7, texel(0, 8)},
      {"column 512 of the last row stays inside the map", 512, 511, map[0]},
      {"negative column reads as unsigned 16-bit", -1, 0, map[65535]},
  };
  for (const Case& c : cases) {
    Canvas canvas(20, 20);
    fill_textured(canvas.target(), map.data(), corner(0, 0, c.u, c.v), corner(10, 0, c.u, c.v), corner(10, 10, c.u, c.v));
    EXPECT_EQ(canvas.at(5, 2), c.expected) << c.what;
  }
}

TEST(Textured, AnOvershootingGradientReadsInsideTheMap) {
  // U interpolates to -206 at (12, 10): column 65330 of row 0, far past the end of a map near its
  // last rows; the index wraps around the map instead.
  const auto map = map_of([](std::uint32_t i) { return i * 13 + (i >> 8); });
  Canvas canvas(20, 20);
  fill_textured(canvas.target(), map.data(), corner(11, 11, 100, 0), corner(13, 10, 0, 0), corner(13, 11, 512, 0));
  EXPECT_EQ(canvas.at(12, 10), map[65330]);
  Canvas last_rows(20, 20);
  fill_textured(last_rows.target(), map.data(), corner(11, 11, 100, 511), corner(13, 10, 0, 511), corner(13, 11, 512, 511));
  EXPECT_EQ(last_rows.at(12, 10), map[(511 * 512 + 65330) & map_index_mask]);
}

TEST(Textured, BackgroundPairCoversTheWholeFrameOverlappingOnTheDiagonal) {
  for (auto [w, h] : {std::pair{320, 200}, {64, 40}}) {
    const std::vector<std::uint8_t> map(map_bytes, 1);
    Canvas one(w, h), two(w, h), both(w, h);
    const FillVertex a = corner(0, 0, 0, 0), b = corner(h - 1, 0, 0, 0x1FE), c = corner(0, w - 1, 0x1FE, 0),
                     d = corner(h - 1, w - 1, 0x1FE, 0x1FE);
    fill_textured(one.target(), map.data(), a, b, c);
    fill_textured(two.target(), map.data(), b, c, d);
    fill_textured(both.target(), map.data(), a, b, c);
    fill_textured(both.target(), map.data(), b, c, d);
    EXPECT_EQ(both.drawn_count(), w * h);
    if (w == 320) {
      EXPECT_EQ(one.drawn_count(), 32000);
      EXPECT_EQ(two.drawn_count(), 32198);
    }
    for (int c2 = 0; c2 < w; ++c2) {
      EXPECT_FALSE(one.drawn(h - 1, c2));
      EXPECT_FALSE(two.drawn(0, c2));
    }
  }
}

TEST(SeamCorrection, AddsAWholeMapWidthToTheSmallerValueFrom400Apart) {
  struct Case { std::int16_t p, q, p_after, q_after; };
  for (Case c : {Case{500, 10, 500, 522}, {10, 500, 522, 500}, {409, 10, 409, 10}, {410, 10, 410, 522},
                 {10, 410, 522, 410}, {10, 409, 10, 409}, {512, 0, 512, 512}, {0, 0, 0, 0}}) {
    std::int16_t p = c.p, q = c.q;
    correct_seam(p, q);
    EXPECT_TRUE(p == c.p_after && q == c.q_after) << c.p << "," << c.q << " gave " << p << "," << q;
  }
}

// Lit texture with the texture coordinates given; the light map is constant so only texels differ.
Canvas lit(const std::vector<std::uint8_t>& texture, int u_top, int u_middle, int u_bottom) {
  const std::vector<std::uint8_t> light(map_bytes, 16);
  Canvas canvas(40, 30);
  fill_lit_textured(canvas.target(), {texture.data(), light.data(), nullptr, nullptr}, corner(0, 5, 256, 256, u_top, 50),
                    corner(12, 30, 256, 256, u_middle, 60), corner(25, 8, 256, 256, u_bottom, 70));
  return canvas;
}

TEST(SeamCorrection, LitTextureInterpolatesAcrossTheSeamAsIfTheSmallerSideHeld512More) {
  const auto texture = map_of([](std::uint32_t i) { return i * 11 + (i >> 9) * 3; });
  EXPECT_EQ(lit(texture, 500, 505, 10).bytes, lit(texture, 500, 505, 522).bytes);  // top and bottom
  EXPECT_EQ(lit(texture, 500, 10, 495).bytes, lit(texture, 500, 522, 495).bytes);  // middle and long edge
  EXPECT_NE(lit(texture, 500, 505, 10).bytes, lit(texture, 500, 505, 11).bytes);
  // 399 apart is left alone: the triangle is drawn back across the map.
  EXPECT_NE(lit(texture, 409, 409, 10).bytes, lit(texture, 409, 409, 522).bytes);
}

TEST(SeamCorrection, LongEdgeFrom500To10ReadsOnThroughColumn511IntoTheNextRow) {
  // Texel value = its column, +100 in rows past 50; u goes 500 -> 522 down the long edge at v = 50.
  const auto texture = map_of([](std::uint32_t i) { return (i % 512) % 100 + (i / 512 > 50 ? 100 : 0); });
  const std::vector<std::uint8_t> light(map_bytes, 0);
  Canvas canvas(40, 30);
  fill_lit_textured(canvas.target(), {texture.data(), light.data(), nullptr, nullptr}, corner(0, 5, 0, 0, 500, 50),
                    corner(11, 30, 0, 0, 500, 50), corner(22, 5, 0, 0, 10, 50));
  // Row r of the long edge (column 5) reads column 500 + r of row 50, which past 511 is row 51.
  for (int r = 1; r < 22; ++r) {
    const int column = 500 + r;
    const int expected = column < 512 ? column % 100 : (column - 512) % 100 + 100;
    EXPECT_EQ(canvas.at(r, 5), expected) << "row " << r;
  }
}

TEST(SeamCorrection, BumpTextureCorrectsBothTextureCoordinatesAndNotTheEnvironment) {
  const auto texture = map_of([](std::uint32_t i) { return i * 11 + (i >> 9) * 3; });
  const std::vector<std::uint8_t> light = map_of([](std::uint32_t i) { return i >> 10; });
  const std::vector<std::uint8_t> zero(map_bytes, 0);
  auto bump = [&](int u, int v, int env_u) {
    Canvas canvas(40, 30);
    fill_bump_textured(canvas.target(), {texture.data(), light.data(), zero.data(), zero.data()},
                       corner(0, 5, 500, 480, 300, 300), corner(12, 30, 505, 470, 310, 290),
                       corner(25, 8, u, v, env_u, 280));
    return canvas.bytes;
  };
  EXPECT_EQ(bump(10, 20, 100), bump(522, 532, 100));
  EXPECT_NE(bump(10, 20, 100), bump(10, 20, 612));  // the environment pair keeps its values
}

TEST(LitTextured, WritesLightPlusTexelModulo256) {
  const std::vector<std::uint8_t> light(map_bytes, 200), texture(map_bytes, 100);
  Canvas canvas(20, 20);
  fill_lit_textured(canvas.target(), {texture.data(), light.data(), nullptr, nullptr}, corner(0, 0), corner(10, 0),
                    corner(10, 10));
  EXPECT_EQ(canvas.at(5, 2), (200 + 100) % 256);
}

TEST(BumpTextured, WithZeroBumpsSamplesTheLightMapAtTheEnvironmentCoordinates) {
  const std::vector<std::uint8_t> zero(map_bytes, 0);
  const auto light = map_of([](std::uint32_t i) { return i * 7 + (i >> 9); });
  const FillVertex a = corner(0, 3, 0, 0, 100, 400), b = corner(20, 35, 0, 0, 260, 300), c = corner(29, 1, 0, 0, 20, 200);
  auto env_only = [](FillVertex v) { return corner(v.row, v.column, v.second_u, v.second_v); };
  Canvas bump(40, 30), plain(40, 30);
  fill_bump_textured(bump.target(), {zero.data(), light.data(), zero.data(), zero.data()}, a, b, c);
  fill_textured(plain.target(), light.data(), env_only(a), env_only(b), env_only(c));
  EXPECT_GT(plain.drawn_count(), 300);
  EXPECT_EQ(bump.bytes, plain.bytes);
}

TEST(BumpTextured, BumpOffsetsMoveTheLightSampleAndWrapPastTheMapsEnd) {
  // Environment (3, 500) moved by 7 columns and 120 rows: row 620 wraps to row 108.
  const auto light = map_of([](std::uint32_t i) { return i * 7 + (i >> 9); });
  const std::vector<std::uint8_t> texture(map_bytes, 2), column_offsets(map_bytes, 7), row_offsets(map_bytes, 120);
  Canvas canvas(20, 20);
  fill_bump_textured(canvas.target(), {texture.data(), light.data(), column_offsets.data(), row_offsets.data()},
                     corner(0, 0, 0, 0, 3, 500), corner(10, 0, 0, 0, 3, 500), corner(10, 10, 0, 0, 3, 500));
  EXPECT_EQ(canvas.at(5, 2), static_cast<std::uint8_t>(2 + light[108 * 512 + 10]));
}

TEST(BumpTexels, DrawTheSameFramesAsTheFourMaps) {
  // Random maps with offsets over the whole byte range, so that every bit of a packed word shows;
  // triangles from a pixel to larger than the frame, across its edges, with coordinates from
  // beyond both ends of the map so that the row wrap, the column run-on and the seam all occur.
  std::mt19937 random(2024);
  auto random_map = [&random] { return map_of([&random](std::uint32_t) { return random(); }); };
  const auto texture = random_map(), light = random_map(), columns = random_map(), rows = random_map();
  const FillMaps maps{texture.data(), light.data(), columns.data(), rows.data()};
  const std::vector<std::uint32_t> texels = pack_bump_texels(maps.texture, maps.bump_column_map, maps.bump_row_map);
  std::uniform_int_distribution<int> position(-80, 240), coordinate(-700, 1300), size(0, 2);
  std::uniform_int_distribution<int> near(-4, 4);
  int pixels = 0;
  for (int n = 0; n < 600; ++n) {
    Canvas four_maps(160, 100), packed_words(160, 100);
    auto pick = [&] {
      return corner(position(random), position(random), coordinate(random), coordinate(random), coordinate(random),
                    coordinate(random));
    };
    FillVertex a = pick(), b = pick(), c = pick();
    if (size(random) == 0) {  // a small triangle, all short runs
      b.row = static_cast<std::int16_t>(a.row + near(random));
      b.column = static_cast<std::int16_t>(a.column + near(random));
      c.row = static_cast<std::int16_t>(a.row + near(random));
      c.column = static_cast<std::int16_t>(a.column + near(random));
    }
    fill_bump_textured(four_maps.target(), maps, a, b, c);
    fill_bump_texels(packed_words.target(), texels.data(), light.data(), a, b, c);
    ASSERT_EQ(four_maps.bytes, packed_words.bytes) << "triangle " << n;
    pixels += four_maps.drawn_count();
  }
  EXPECT_GT(pixels, 600 * 1000);  // most triangles drew, most of them long runs
}

}  // namespace
