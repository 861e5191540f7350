/*
 * Pins the exact integer results of the engine's lookup tables, square roots, light maps and bump
 * maps, including where they depart from the ideal mathematics. Expected values come either from
 * literal landmarks or from sweeps over a whole table or number range. The tests build on one
 * another: the Newton iteration is checked against the floor root and the root table against the
 * iteration, while the bump-map formula is checked on plain buffers before the arena-based builder
 * is compared with it. Maps are 512 by 512 bytes in row order, so a neighbour offset can run from
 * one row into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/map_builders.h"
#include "engine/math_tables.h"
#include "engine/table_dump.h"
#include "platform/arena.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "recording_machine.h"

namespace {

using namespace engine;

// The samples cluster around the quarter turns, where accumulated error shows most clearly: entry
// 256 is -38 and entry 768 is 15, though an exact cosine is 0 at both. A table filled by calling
// std::cos would therefore fail here.
TEST(CosTable, HoldsTheRecurrencesDriftAtItsLandmarks) {
  const CosTable table = build_cos_table();
  struct Case { int index; std::int32_t value; };
  for (Case c : {Case{0, 32263}, {1, 32263}, {2, 32261}, {3, 32258}, {255, 159}, {256, -38}, {257, -236},
                 {511, -32314}, {512, -32314}, {513, -32313}, {767, -183}, {768, 15}, {769, 213},
                 {1020, 32253}, {1021, 32257}, {1022, 32260}, {1023, 32261}})
    EXPECT_EQ(table[c.index], c.value) << "entry " << c.index;
}

TEST(CosTable, StaysWithin59OfTheScaledCosineAndFitsIn16Bits) {
  const CosTable table = build_cos_table();
  const double pi = std::acos(-1.0);
  for (int n = 0; n < 1024; ++n) {
    // The bound has to absorb drift as well as rounding. At entry 512 the ideal value is -32263.88
    // and the table holds -32314, an error of about 50.
    EXPECT_LE(std::abs(table[n] - 32263.88 * std::cos(2 * pi * n / 1024)), 59.0) << n;
    EXPECT_GE(table[n], -32314);
    EXPECT_LE(table[n], 32263);
  }
}

// Sine is the cosine table read at (256 - angle) & 0x3FF. Angle 300 gives -44, which the mask
// turns into entry 980, so angles past a quarter turn need no separate case. Cosine angles wrap
// the same way: 1029 reads entry 5.
TEST(CosTable, SineReadsAQuarterTurnBackAndEveryAngleIsMasked) {
  const CosTable table = build_cos_table();
  EXPECT_EQ(sin_of(table, 0), -38);  // not 0: the drift at entry 256
  EXPECT_EQ(sin_of(table, 256), 32263);
  EXPECT_EQ(sin_of(table, 300), table[(256 - 300) & 0x3FF]);
  EXPECT_EQ(cos_of(table, 1024 + 5), table[5]);
  EXPECT_EQ(cos_of(table, 0xFFFF), table[1023]);
}

TEST(Isqrt, GivesTheRootsOfTheWorkedExamples) {
  struct Case { std::uint16_t n, root; };
  // The list mixes perfect squares with numbers one below a square. Those can go either way: 3
  // gives the floor root 1, but 8 gives 3 and 63 gives 8.
  for (Case c : {Case{1, 1}, {2, 1}, {3, 1}, {8, 3}, {9, 3}, {63, 8}, {64, 8}, {16129, 127}, {33024, 181},
                 {65534, 255}})
    EXPECT_EQ(isqrt16(c.n), c.root) << c.n;
  // The largest signed 32-bit value: 46340 squared is 2147395600, and 46341 squared is already
  // past it.
  EXPECT_EQ(isqrt32(2147483647u), 46340u);
  EXPECT_EQ(isqrt32(8), 3u);
  EXPECT_EQ(isqrt16(0), 0);  // no start value exists for 0; every caller uses 0 as its root
  EXPECT_EQ(isqrt32(0), 0u);
  EXPECT_EQ(isqrt16(65535), 255);  // outside the domain, where the first step would wrap to 0
}

// An exception must be exactly root * root - 1 and be one too high. The first ones are 3, 7, 8,
// 11, 12, 19, 20 and 21 squared, less one. Not every such number qualifies, since 15 still gives
// 3, so the count and the leading entries are pinned too.
TEST(Isqrt, Isqrt16IsTheFloorRootExceptFor51NumbersJustBelowASquare) {
  std::vector<int> exceptions;
  for (int n = 1; n <= 65534; ++n) {
    const int root = isqrt16_newton(static_cast<std::uint16_t>(n));
    const int floor_root = static_cast<int>(std::sqrt(static_cast<double>(n)));
    if (root == floor_root) continue;
    ASSERT_EQ(root, floor_root + 1) << n;
    ASSERT_EQ(n, root * root - 1) << n;
    exceptions.push_back(n);
  }
  ASSERT_EQ(exceptions.size(), 51u);
  EXPECT_EQ(std::vector<int>(exceptions.begin(), exceptions.begin() + 8),
            (std::vector<int>{8, 48, 63, 120, 143, 360, 399, 440}));
}

// Covers all 65536 inputs, including 0 and 65535, which the floor-root sweep leaves out. Together
// the two tests tie the table to the floor root.
TEST(Isqrt, TheTableAnswersEveryNumberAsTheIterationDoes) {
  for (int n = 0; n <= 65535; ++n)
    ASSERT_EQ(isqrt16(static_cast<std::uint16_t>(n)), isqrt16_newton(static_cast<std::uint16_t>(n))) << n;
}

TEST(Isqrt, Isqrt32AgreesWithTheFloorRootOrGivesKJustBelowKSquared) {
  for (std::uint64_t k = 1; k <= 46340; k += 7) {
    // These are the places where a root could slip: just below a square, on it, midway, and at k *
    // k + 2 * k, which is one below the next square. For k = 1 the first is 0, which is skipped
    // here.
    for (std::uint64_t n : {k * k - 1, k * k, k * k + k, k * k + 2 * k}) {
      if (n == 0 || n > 2147483647u) continue;
      const std::uint64_t root = isqrt32(static_cast<std::uint32_t>(n));
      // A correct floor root ends the check. Anything else has to be the root of n + 1, as when 8
      // gives 3.
      if (root * root <= n && n < (root + 1) * (root + 1)) continue;
      EXPECT_EQ(root * root, n + 1) << n << " gave " << root;
    }
  }
}

std::uint8_t at(const std::vector<std::uint8_t>& map, int column, int row) { return map[row * 512 + column]; }

TEST(LightMaps, RadialMapsAreBrightestTwoTexelsUpAndLeftOfTheMiddle) {
  std::vector<std::uint8_t> low(map_bytes), high(map_bytes);
  build_radial_light_maps(low.data(), high.data());
  struct Case { int column, row; std::uint8_t value; };
  for (Case c : {Case{254, 254, 127}, {256, 256, 126}, {1, 254, 1}, {0, 254, 0}, {0, 0, 0}, {511, 0, 0},
                 {0, 511, 0}, {511, 511, 0}})
    EXPECT_EQ(at(low, c.column, c.row), c.value) << c.column << "," << c.row;
  // The sum is an int, so it does not wrap. Equality at every texel therefore also proves that the
  // low map stays within 0 to 127 and the high map within 128 to 255.
  for (std::uint32_t p = 0; p < map_bytes; ++p) ASSERT_EQ(high[p], low[p] + 128) << p;
}

// The levels are the multiples of 16 from 0 to 208, which makes 14. The loop over the map rules
// out other values, and the final loop proves that no level is missing.
TEST(LightMaps, BandedMapHolds14BandsAroundTheMiddle) {
  std::vector<std::uint8_t> map(map_bytes);
  build_banded_light_map(map.data());
  EXPECT_EQ(at(map, 256, 256), 208);
  EXPECT_EQ(at(map, 254, 254), 208);
  for (auto [c, r] : {std::pair{0, 0}, {511, 0}, {0, 511}, {511, 511}}) EXPECT_EQ(at(map, c, r), 0);
  std::vector<bool> seen(256);
  for (std::uint8_t v : map) {
    ASSERT_EQ(v % 16, 0);
    ASSERT_LE(v, 208);
    seen[v] = true;
  }
  for (int band = 0; band <= 208; band += 16) EXPECT_TRUE(seen[band]) << band;
}

// A palette with the given 6-bit colours at entries 0, 1, ...; the rest black.
std::vector<std::uint8_t> base_colours(std::initializer_list<std::array<std::uint8_t, 3>> colours) {
  // 256 entries of three bytes, zeroed at the start, which is what leaves the unlisted entries
  // black.
  std::vector<std::uint8_t> palette(768);
  std::size_t i = 0;
  for (const auto& rgb : colours) {
    for (int k = 0; k < 3; ++k) palette[3 * i + k] = rgb[k];
    ++i;
  }
  return palette;
}

struct BumpMaps {
  std::vector<std::uint8_t> column_map = std::vector<std::uint8_t>(map_bytes);
  std::vector<std::uint8_t> row_map = std::vector<std::uint8_t>(map_bytes);
};

// Runs the computation on plain vectors, without an engine or arena, so its result can serve as
// the expected value for the builder test.
BumpMaps bump_maps_of(const std::vector<std::uint8_t>& texture, const std::vector<std::uint8_t>& palette) {
  BumpMaps maps;
  std::vector<std::uint8_t> height(height_map_bytes, 0xEE);  // the builder must clear the spare row
  compute_bump_maps(texture.data(), palette.data(), height.data(), maps.column_map.data(), maps.row_map.data());
  return maps;
}

TEST(BumpMaps, ASingleColourGivesItsIndexEverywhereButNextToTheSpareRow) {
  // Colour 5 is (10, 20, 30): height isqrt32(1400) = 37, so a difference to the zero spare row
  // gives 6 * 37 + 5, limited to 120.
  auto palette = base_colours({});
  palette[15] = 10, palette[16] = 20, palette[17] = 30;
  const BumpMaps maps = bump_maps_of(std::vector<std::uint8_t>(map_bytes, 5), palette);
  for (std::uint32_t p = 0; p < map_bytes; ++p) {
    const bool last_row = p >= map_bytes - 512;
    ASSERT_EQ(maps.column_map[p], last_row ? 120 : 5) << p;
    // The row map compares texel p with p + 1 without stopping at a row's end, so only the very
    // last texel reaches the spare row. The column map compares p with p + 512, so its whole last
    // row does.
    ASSERT_EQ(maps.row_map[p], p == map_bytes - 1 ? 120 : 5) << p;
  }
}

// A height step counts by size, not sign. The bright texel is 5 above its black neighbours, so it
// gets 6 * 5 + 1 = 31 in both maps, while the black texel above it gets 30 in the column map and
// the one to its left 30 in the row map. The texel to its right gets 0, because only the
// neighbours to the right and below are read.
TEST(BumpMaps, OffsetsAreSixTimesTheHeightStepPlusTheTexelsOwnColour) {
  // Colour 1 is (3, 4, 0): height 5. One texel of it at (column 20, row 10) on black, and one at the
  // start of row 4, which the last texel of row 3 sees as its right-hand neighbour.
  std::vector<std::uint8_t> texture(map_bytes, 0);
  texture[10 * 512 + 20] = 1;
  texture[4 * 512 + 0] = 1;
  const BumpMaps maps = bump_maps_of(texture, base_colours({{0, 0, 0}, {3, 4, 0}}));
  struct Case { int column, row; std::uint8_t column_value, row_value; };
  for (Case c : {Case{20, 9, 30, 0}, {19, 10, 0, 30}, {20, 10, 31, 31}, {21, 10, 0, 0}, {511, 3, 0, 30},
                 {0, 3, 30, 0}})
    EXPECT_TRUE(at(maps.column_map, c.column, c.row) == c.column_value && at(maps.row_map, c.column, c.row) == c.row_value)
        << "(" << c.column << ", " << c.row << ") column map " << int(at(maps.column_map, c.column, c.row))
        << ", row map " << int(at(maps.row_map, c.column, c.row));
}

TEST(BumpMaps, BuilderTakesColumnRowThenHeightBlocksAndGivesBackOnlyTheHeight) {
  platform::Options options;
  options.echo_console = false;
  platform::HeadlessHost host(options, platform::HostFacts{});
  test_support::RecordingMachine machine(host);
  Engine engine{Mesh{}};
  std::vector<std::uint8_t> texture(map_bytes, 2);
  // Colour 2 is black and colour 1 has height 5, so both maps hold 31 at texel 0 and 2 everywhere
  // else.
  texture[0] = 1;
  engine.maps.texture = texture.data();
  const auto palette = base_colours({{0, 0, 0}, {3, 4, 0}, {0, 0, 0}});
  build_bump_maps(engine, machine, palette.data());

  // The order matters: the height block is only scratch space, and allocating it last lets
  // free_last_block remove it while both finished maps stay.
  EXPECT_EQ(machine.calls, (std::vector<std::string>{"alloc_required bump_column_map", "alloc_required bump_row_map",
                                                     "alloc_required height_map", "free_last_block"}));
  ASSERT_EQ(host.arena().describe(), "bump_column_map:262144,bump_row_map:262144");
  const BumpMaps expected = bump_maps_of(texture, palette);
  EXPECT_TRUE(std::equal(expected.column_map.begin(), expected.column_map.end(), engine.maps.bump_column_map));
  EXPECT_TRUE(std::equal(expected.row_map.begin(), expected.row_map.end(), engine.maps.bump_row_map));
  // Mode 5's packed texels come from the same texture and new maps, outside the arena.
  ASSERT_TRUE(engine.bump_texels.stand_for(engine.maps));
  int wrong = 0;
  for (std::uint32_t t = 0; t < map_bytes; ++t)
    wrong += engine.bump_texels.words[t] != bump_texel(texture[t], expected.column_map[t], expected.row_map[t]);
  EXPECT_EQ(wrong, 0);
}

TEST(TableDump, GivesEachTableAsLittleEndianBytesByName) {
  const auto cos_bytes = table_bytes("cos_table");
  ASSERT_TRUE(cos_bytes);
  // 1024 entries of four bytes each, so entry 256 starts at byte 1024.
  ASSERT_EQ(cos_bytes->size(), 4096u);
  // Entry 256 is -38: 0xFFFFFFDA.
  EXPECT_EQ(std::vector<std::uint8_t>(cos_bytes->begin() + 1024, cos_bytes->begin() + 1028),
            (std::vector<std::uint8_t>{0xDA, 0xFF, 0xFF, 0xFF}));
  for (const char* name : {"radial_light_map", "radial_light_map_high", "banded_light_map"}) {
    const auto bytes = table_bytes(name);
    ASSERT_TRUE(bytes) << name;
    EXPECT_EQ(bytes->size(), map_bytes) << name;
  }
  // The radial peak of 127 plus the high map's 128.
  EXPECT_EQ((*table_bytes("radial_light_map_high"))[254 * 512 + 254], 255);
  EXPECT_FALSE(table_bytes("cos"));
  EXPECT_FALSE(table_bytes("bump_row_map"));  // needs a picture
  std::vector<std::uint8_t> texture(map_bytes, 3);
  // An all-black palette makes every height 0, so each texel of the bump map is just its colour
  // index.
  EXPECT_EQ((*bump_map_bytes("bump_row_map", texture.data(), base_colours({}).data()))[100], 3);
  EXPECT_FALSE(bump_map_bytes("mesh", texture.data(), base_colours({}).data()));
}

}  // namespace
