#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math_tables.h"
#include "platform/integer.h"
#include "scenes/fire_palette.h"
#include "scenes/path_tables.h"

namespace {

using namespace scenes;

const engine::CosTable& cos_table() {
  static const engine::CosTable table = engine::build_cos_table();
  return table;
}

const std::vector<std::uint8_t>& dump(const std::string& name) {
  static std::map<std::string, std::vector<std::uint8_t>> dumps;
  auto found = dumps.find(name);
  if (found == dumps.end()) found = dumps.emplace(name, path_dump_bytes(name).value()).first;
  return found->second;
}

std::uint16_t word_of(const std::string& name, const PathLayout& table, std::uint32_t record, std::uint32_t word) {
  return platform::load_u16(dump(name).data() + table.word_offset(record, word));
}

// The generators as the scenes call them, into a whole path table.
struct Generator {
  const char* name;
  void (*build)(std::uint8_t* path_table);
  std::uint32_t end;  // the first byte after its last table
};
const Generator generators[] = {
    {"pair_path", build_pair_path, pair_path_b.end()},
    {"light_path", [](std::uint8_t* t) { build_light_path(t, cos_table()); }, light_path.end()},
    {"trio_path", build_trio_path, trio_path.end()},
    {"skull_path", build_skull_path, skull_path_b.end()},
    {"surface_path", [](std::uint8_t* t) { build_surface_path(t, cos_table()); }, surface_path.end()},
};

constexpr std::uint8_t marker = 0xA5;

// The worked light and surface values below lean on these drifted entries.
TEST(ScenePaths, CosineEntriesTheWorkedValuesUseKeepTheirDrift) {
  struct Case { std::size_t index; std::int32_t value; };
  for (Case c : {Case{0, 32263}, Case{1, 32263}, Case{2, 32261}, Case{3, 32258}, Case{256, -38}, Case{512, -32314},
                 Case{767, -183}, Case{768, 15}, Case{1023, 32261}})
    EXPECT_EQ(cos_table()[c.index], c.value) << "entry " << c.index;
}

TEST(ScenePaths, TablesLieWhereTheScenesReadThem) {
  EXPECT_EQ(pair_path_b.offset, 1584u);
  EXPECT_EQ(pair_path_b.end(), 19040u);
  EXPECT_EQ(light_path.end(), 65120u);
  EXPECT_EQ(trio_path.end(), 20112u);
  EXPECT_EQ(skull_path_b.offset, 6416u);
  EXPECT_EQ(skull_path_b.end(), 47184u);
  EXPECT_EQ(surface_path.end(), 34048u);
}

// Record values the scenes' timing depends on: first and last records of every run, the
// edge values, and the light positions worked out by hand. Signed words are given signed.
TEST(ScenePaths, RecordsHoldTheValuesTheScenesRelyOn) {
  struct Case { const char* name; PathLayout table; std::uint32_t record, word; std::int32_t value; };
  const Case cases[] = {
      // Object 0 descends from 25600 while turning to a quarter turn, then holds.
      {"pair_path", pair_path_a, 0, 0, 0},
      {"pair_path", pair_path_a, 0, 1, 25600},
      {"pair_path", pair_path_a, 255, 0, 255},
      {"pair_path", pair_path_a, 255, 1, 100},
      {"pair_path", pair_path_a, 256, 0, 256},
      {"pair_path", pair_path_a, 256, 1, 0},
      {"pair_path", pair_path_a, 395, 0, 256},
      {"pair_path", pair_path_a, 395, 1, 0},
      // Object 1 rises from -29000 to -22100, then holds at -22000 while spinning from 754.
      {"pair_path", pair_path_b, 0, 0, 256},
      {"pair_path", pair_path_b, 0, 1, 0},
      {"pair_path", pair_path_b, 0, 2, -29000},
      {"pair_path", pair_path_b, 0, 3, 754},
      {"pair_path", pair_path_b, 69, 2, -22100},
      {"pair_path", pair_path_b, 69, 3, 754},
      {"pair_path", pair_path_b, 70, 2, -22000},
      {"pair_path", pair_path_b, 70, 3, 754},
      {"pair_path", pair_path_b, 204, 3, 1022},
      {"pair_path", pair_path_b, 205, 3, 0},          // 754 + 270 wraps past the full turn
      {"pair_path", pair_path_b, 582, 3, 754},        // one full turn after record 70
      {"pair_path", pair_path_b, 1093, 1, 0},
      {"pair_path", pair_path_b, 1094, 1, 150},
      {"pair_path", pair_path_b, 1095, 1, 151},       // phase 3's first view distance
      {"pair_path", pair_path_b, 2117, 0, 256},
      {"pair_path", pair_path_b, 2117, 1, 1173},
      {"pair_path", pair_path_b, 2118, 0, 0},
      {"pair_path", pair_path_b, 2181, 0, 63},        // the fade reaches black on the last record
      {"pair_path", pair_path_b, 2181, 1, 1237},
      {"pair_path", pair_path_b, 2181, 2, -22000},
      {"pair_path", pair_path_b, 2181, 3, (754 + 2 * (2181 - 70)) % 1024},
      // One light at (223, 100) at the start of the circle; the other two lights are a third of a
      // turn on, but unlit (count code 0) for the first lap.
      {"light_path", light_path, 0, 0, 223},
      {"light_path", light_path, 0, 1, 100},
      {"light_path", light_path, 512, 0, 223},
      {"light_path", light_path, 512, 1, 100},
      {"light_path", light_path, 0, 7, 0},
      {"light_path", light_path, 511, 7, 0},
      {"light_path", light_path, 512, 7, 1},
      {"light_path", light_path, 1023, 7, 1},
      {"light_path", light_path, 1024, 7, 2},
      {"light_path", light_path, 1509, 7, 2},
      // The pulse: 0 up to 64 and back down, 128 records a period.
      {"light_path", light_path, 0, 6, 0},
      {"light_path", light_path, 63, 6, 63},
      {"light_path", light_path, 64, 6, 64},
      {"light_path", light_path, 65, 6, 63},
      {"light_path", light_path, 127, 6, 1},
      {"light_path", light_path, 128, 6, 0},
      {"light_path", light_path, 192, 6, 64},
      {"light_path", light_path, 3071, 6, 1},
      // The first spiral record and the starts of the odd laps: angle 1023, radius factor 63, so
      // light 1 is at (160 + ((63 * 63) >> 5), 100 + (((C[767] >> 9) * 63) >> 5)) = (284, 98).
      {"light_path", light_path, 1510, 0, 284},
      {"light_path", light_path, 1510, 1, 98},
      {"light_path", light_path, 2022, 0, 284},
      {"light_path", light_path, 2022, 1, 98},
      {"light_path", light_path, 3046, 0, 284},
      {"light_path", light_path, 3046, 1, 98},
      // Object 2 flies in from x offset 31500 with angles (1023, 1002, 259).
      {"trio_path", trio_path, 0, 0, 31500},
      {"trio_path", trio_path, 0, 1, 1023},
      {"trio_path", trio_path, 0, 2, 1002},
      {"trio_path", trio_path, 0, 3, 259},
      {"trio_path", trio_path, 949, 0, 3030},
      {"trio_path", trio_path, 949, 1, 74},
      {"trio_path", trio_path, 950, 0, 3000},
      {"trio_path", trio_path, 950, 1, 75},         // the x angle turns back up
      {"trio_path", trio_path, 1049, 0, 30},
      {"trio_path", trio_path, 1050, 0, 200},       // phase B's first view distance
      {"trio_path", trio_path, 1170, 0, 80},
      {"trio_path", trio_path, 1171, 0, 79},
      {"trio_path", trio_path, 1291, 0, 199},
      {"trio_path", trio_path, 1292, 0, 200},
      {"trio_path", trio_path, 1361, 0, 200},
      {"trio_path", trio_path, 1362, 0, 200},
      {"trio_path", trio_path, 1431, 0, 62},
      {"trio_path", trio_path, 1432, 0, 60},
      {"trio_path", trio_path, 1501, 0, 198},
      {"trio_path", trio_path, 1502, 0, 200},       // the second time round
      {"trio_path", trio_path, 1921, 0, 198},
      {"trio_path", trio_path, 1922, 0, 200},
      {"trio_path", trio_path, 2042, 0, 80},
      {"trio_path", trio_path, 2043, 0, 79},
      {"trio_path", trio_path, 2163, 0, 199},
      {"trio_path", trio_path, 2164, 0, 200},
      {"trio_path", trio_path, 2513, 0, 200},
      {"trio_path", trio_path, 2513, 1, (2513 - 1899) % 1024},
      {"trio_path", trio_path, 2513, 2, (1000 + 2 * 2514) % 1024},
      {"trio_path", trio_path, 2513, 3, (256 + 3 * 2514) % 1024},
      // Object 5 swings in: view distance 500 down to 100, angles rocking from 1022 (S(0) = -2).
      {"skull_path", skull_path_a, 0, 0, 500},
      {"skull_path", skull_path_a, 0, 1, 1022},
      {"skull_path", skull_path_a, 49, 1, 1024 - 100},
      {"skull_path", skull_path_a, 149, 1, 100},
      {"skull_path", skull_path_a, 199, 1, 0},
      {"skull_path", skull_path_a, 399, 0, 101},
      {"skull_path", skull_path_a, 400, 0, 100},
      {"skull_path", skull_path_a, 610, 0, 0},
      {"skull_path", skull_path_a, 709, 0, 99},
      {"skull_path", skull_path_a, 710, 0, 100},
      {"skull_path", skull_path_a, 919, 1, 40},
      {"skull_path", skull_path_a, 920, 0, 44},     // the swing rises on from 40
      {"skull_path", skull_path_a, 920, 1, 0},
      {"skull_path", skull_path_a, 1153, 0, 976},
      {"skull_path", skull_path_a, 1154, 0, 0},
      {"skull_path", skull_path_a, 1403, 0, -13944},
      {"skull_path", skull_path_a, 1404, 0, 30000},
      {"skull_path", skull_path_a, 1404, 1, -30000},
      {"skull_path", skull_path_a, 1603, 0, 10100},
      {"skull_path", skull_path_a, 1603, 1, -10100},
      // Table B, read from clock 1604 on: objects 5 and 6 start with all three angles 0.
      {"skull_path", skull_path_b, 0, 0, 0},
      {"skull_path", skull_path_b, 0, 1, 0},
      {"skull_path", skull_path_b, 0, 2, 0},
      {"skull_path", skull_path_b, 255, 2, 1020},
      {"skull_path", skull_path_b, 256, 0, 0},
      {"skull_path", skull_path_b, 511, 1, (8 * 255) % 1024},
      {"skull_path", skull_path_b, 512, 1, 17000},
      {"skull_path", skull_path_b, 631, 1, 5100},
      {"skull_path", skull_path_b, 632, 1, 0},
      {"skull_path", skull_path_b, 791, 1, 159},
      {"skull_path", skull_path_b, 792, 0, 5000},
      {"skull_path", skull_path_b, 792, 1, 100},
      {"skull_path", skull_path_b, 991, 0, 2500},
      {"skull_path", skull_path_b, 991, 1, 200},
      {"skull_path", skull_path_b, 992, 0, 0},
      {"skull_path", skull_path_b, 992, 1, 200},
      {"skull_path", skull_path_b, 1043, 0, 510},
      {"skull_path", skull_path_b, 1043, 1, 149},
      {"skull_path", skull_path_b, 1044, 0, 512},
      {"skull_path", skull_path_b, 1044, 1, 150},
      {"skull_path", skull_path_b, 1045, 0, -6500},
      {"skull_path", skull_path_b, 1087, 0, -23300},
      {"skull_path", skull_path_b, 1088, 0, -23700},
      {"skull_path", skull_path_b, 1130, 0, -6900},
      {"skull_path", skull_path_b, 1131, 0, -6500},  // out and back the second time
      {"skull_path", skull_path_b, 1216, 0, -6900},
      {"skull_path", skull_path_b, 1217, 0, -6500},
      {"skull_path", skull_path_b, 1259, 0, -23300},
      {"skull_path", skull_path_b, 1260, 0, 512},
      {"skull_path", skull_path_b, 1260, 1, 512},
      {"skull_path", skull_path_b, 1502, 0, (512 - 4 * 242) & 0x3FF},
      {"skull_path", skull_path_b, 1502, 1, (512 + 4 * 242) & 0x3FF},
      {"skull_path", skull_path_b, 1503, 0, -23700},
      {"skull_path", skull_path_b, 1545, 0, -6900},
      {"skull_path", skull_path_b, 1546, 0, 160},
      {"skull_path", skull_path_b, 1585, 0, 199},
      {"skull_path", skull_path_b, 1586, 0, 200},
      {"skull_path", skull_path_b, 1625, 0, 200},
      {"skull_path", skull_path_b, 1665, 0, 161},
      {"skull_path", skull_path_b, 1666, 0, 512},
      {"skull_path", skull_path_b, 1922, 0, 512},
      {"skull_path", skull_path_b, 1922, 1, 0},
      {"skull_path", skull_path_b, 1922, 2, 160},
      {"skull_path", skull_path_b, 2177, 2, (160 + 4 * 255) % 1024},
      {"skull_path", skull_path_b, 2178, 0, 0},
      {"skull_path", skull_path_b, 2227, 0, 19600},  // an offset, not reduced to an angle
      {"skull_path", skull_path_b, 2228, 0, 512},
      {"skull_path", skull_path_b, 2484, 0, 512},
      {"skull_path", skull_path_b, 2484, 1, 0},
      {"skull_path", skull_path_b, 2547, 0, 764},
      {"skull_path", skull_path_b, 2547, 1, 63},     // the last fade level: black
      // Objects 11 and 12 approach, slide along y, then rock on a cosine (C[256] = -38, -38 >> 7 = -1).
      {"surface_path", surface_path, 0, 0, 650},
      {"surface_path", surface_path, 79, 0, 255},
      {"surface_path", surface_path, 80, 0, 256},
      {"surface_path", surface_path, 80, 1, 12000},
      {"surface_path", surface_path, 591, 0, (256 - 6 * 511) & 0x3FF},
      {"surface_path", surface_path, 591, 1, 247},
      {"surface_path", surface_path, 592, 0, 1023},
      {"surface_path", surface_path, 592, 1, 0},
      {"surface_path", surface_path, 593, 0, 8},
      {"surface_path", surface_path, 593, 1, 4},
      {"surface_path", surface_path, 848, 1, 0},     // w1 turns fully every 256 records
      {"surface_path", surface_path, 1104, 0, 1023}, // each lap starts the cosine again at 256
      {"surface_path", surface_path, 1616, 0, 1023},
      {"surface_path", surface_path, 2127, 1, (4 * (2127 - 592)) % 1024},
  };
  for (const Case& c : cases)
    EXPECT_EQ(word_of(c.name, c.table, c.record, c.word), platform::low16(c.value))
        << c.name << " at byte " << c.table.offset << ": record " << c.record << " w" << c.word << " read signed "
        << platform::load_s16(dump(c.name).data() + c.table.word_offset(c.record, c.word)) << ", expected " << c.value;
}

// The rocking of the surface and the spiral of the lights reach their extremes.
TEST(ScenePaths, CosineDrivenWordsReachTheirExtremes) {
  std::int16_t lowest = 0, highest = 0;
  for (std::uint32_t i = 592; i < surface_path.records; ++i) {
    // Stored modulo 1024: 512 and up are the negative half of the swing.
    const std::int32_t w0 = word_of("surface_path", surface_path, i, 0);
    const auto swing = static_cast<std::int16_t>(w0 >= 512 ? w0 - 1024 : w0);
    lowest = std::min(lowest, swing);
    highest = std::max(highest, swing);
  }
  EXPECT_EQ(lowest, -253);
  EXPECT_EQ(highest, 252);

  // The spiral passes through the centre to about 126 pixels on the far side.
  std::int32_t farthest_left = 160, farthest_right = 160;
  for (std::uint32_t i = 1510; i < light_path.records; ++i)
    for (std::uint32_t light = 0; light < 3; ++light) {
      const std::int32_t x = platform::load_s16(dump("light_path").data() + light_path.word_offset(i, 2 * light));
      farthest_left = std::min(farthest_left, x);
      farthest_right = std::max(farthest_right, x);
    }
  EXPECT_NEAR(farthest_left, 160 - 126, 2);
  EXPECT_NEAR(farthest_right, 160 + 126, 2);
}

// The engine reads an angle straight out of the cosine table, so every word a scene uses as an
// angle must already lie in 0..1023.
TEST(ScenePaths, EveryAngleWordLiesWithinOneTurn) {
  struct Run { const char* name; PathLayout table; std::uint32_t first, last, word; };
  const Run runs[] = {
      {"pair_path", pair_path_a, 0, 395, 0},        {"pair_path", pair_path_b, 0, 2117, 0},
      {"pair_path", pair_path_b, 0, 2181, 3},       {"trio_path", trio_path, 0, 2513, 1},
      {"trio_path", trio_path, 0, 2513, 2},         {"trio_path", trio_path, 0, 2513, 3},
      {"skull_path", skull_path_a, 0, 919, 1},      {"skull_path", skull_path_a, 610, 1153, 0},
      {"skull_path", skull_path_b, 0, 511, 0},      {"skull_path", skull_path_b, 0, 511, 1},
      {"skull_path", skull_path_b, 0, 511, 2},      {"skull_path", skull_path_b, 632, 791, 1},
      {"skull_path", skull_path_b, 992, 1044, 0},   {"skull_path", skull_path_b, 1260, 1502, 0},
      {"skull_path", skull_path_b, 1260, 1502, 1},  {"skull_path", skull_path_b, 1546, 2177, 0},
      {"skull_path", skull_path_b, 1922, 2177, 1},  {"skull_path", skull_path_b, 1922, 2177, 2},
      {"skull_path", skull_path_b, 2228, 2547, 0},  {"surface_path", surface_path, 80, 2127, 0},
      {"surface_path", surface_path, 592, 2127, 1},
  };
  for (const Run& run : runs)
    for (std::uint32_t record = run.first; record <= run.last; ++record)
      ASSERT_LT(word_of(run.name, run.table, record, run.word), 1024)
          << run.name << " at byte " << run.table.offset << ": record " << record << " w" << run.word;
}

// The scenes share one path table and never clear it: a generator must stay inside its tables, and
// what it writes must not depend on what an earlier scene left there.
TEST(ScenePaths, GeneratorsWriteOnlyInsideTheirTables) {
  for (const Generator& generator : generators) {
    std::vector<std::uint8_t> table(path_table_bytes, marker);
    generator.build(table.data());
    const std::vector<std::uint8_t>& clean = dump(generator.name);
    ASSERT_EQ(clean.size(), generator.end) << generator.name;
    for (std::uint32_t b = generator.end; b < path_table_bytes; ++b)
      ASSERT_EQ(table[b], marker) << generator.name << " wrote byte " << b;
    for (std::uint32_t b = 0; b < generator.end; ++b)
      ASSERT_TRUE(table[b] == clean[b] || (table[b] == marker && clean[b] == 0))
          << generator.name << ": byte " << b << " depends on the buffer's old contents";
  }
}

// Words the scenes never read keep what the buffer held.
TEST(ScenePaths, WordsNoPhaseReadsAreLeftAlone) {
  struct Case { const char* name; PathLayout table; std::uint32_t record, word; };
  const Case cases[] = {
      {"light_path", light_path, 1510, 7},    // the light count ends with the circle
      {"light_path", light_path, 4069, 7},
      {"light_path", light_path, 3072, 6},    // the pulse ends at record 3071
      {"light_path", light_path, 4069, 6},
      {"skull_path", skull_path_b, 0, 3},     // table B uses three words of eight
      {"skull_path", skull_path_b, 2547, 7},
      {"skull_path", skull_path_b, 512, 0},   // object 7's descent holds w1 only
      {"skull_path", skull_path_b, 512, 2},
      {"skull_path", skull_path_b, 1045, 1},  // the z offsets hold w0 only
      {"skull_path", skull_path_b, 2178, 1},
      {"surface_path", surface_path, 0, 1},   // the approach holds w0 only
      {"surface_path", surface_path, 79, 1},
      {"surface_path", surface_path, 592, 2},
  };
  for (const Generator& generator : generators) {
    std::vector<std::uint8_t> table(path_table_bytes, marker);
    generator.build(table.data());
    for (const Case& c : cases) {
      if (std::string(c.name) != generator.name) continue;
      EXPECT_EQ(platform::load_u16(table.data() + c.table.word_offset(c.record, c.word)), 0xA5A5)
          << c.name << " at byte " << c.table.offset << ": record " << c.record << " w" << c.word;
    }
  }
}

TEST(ScenePaths, FirePaletteRunsFromBlackThroughOrangeToWhite) {
  std::vector<std::uint8_t> palette(palette_bytes, marker);
  build_fire_palette(palette.data());
  struct Case { std::uint32_t entry; std::uint8_t red, green, blue; };
  for (Case c : {Case{0, 0, 0, 0}, Case{1, 1, 0, 0}, Case{63, 63, 31, 15}, Case{64, 63, 32, 16}, Case{100, 63, 50, 43},
                 Case{126, 63, 63, 63}, Case{127, 63, 63, 63}, Case{128, 0, 0, 0}, Case{254, 0, 0, 0}}) {
    EXPECT_EQ(palette[3 * c.entry + 0], c.red) << "entry " << c.entry;
    EXPECT_EQ(palette[3 * c.entry + 1], c.green) << "entry " << c.entry;
    EXPECT_EQ(palette[3 * c.entry + 2], c.blue) << "entry " << c.entry;
  }
  for (std::uint32_t i = 0; i < 3 * fire_palette_entries; ++i) ASSERT_LE(palette[i], 63) << "component " << i;
  // Entry 255 keeps what the display held.
  EXPECT_EQ(palette[765], marker);
  EXPECT_EQ(palette[766], marker);
  EXPECT_EQ(palette[767], marker);
}

TEST(ScenePaths, DumpKnowsEveryTableAndNothingElse) {
  for (std::string_view name : path_dump_names()) EXPECT_TRUE(path_dump_bytes(name)) << name;
  EXPECT_EQ(dump("fire_palette").size(), 768u);
  EXPECT_EQ(std::vector<std::uint8_t>(dump("fire_palette").end() - 3, dump("fire_palette").end()),
            (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_FALSE(path_dump_bytes("gradient"));
  EXPECT_FALSE(path_dump_bytes(""));
}

std::uint32_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  return hash;
}

// Pinned from the tables once every record above held; a change here is a change of motion.
TEST(ScenePaths, WholeTablesKeepTheirChecksums) {
  struct Case { const char* name; std::uint32_t fnv1a; };
  for (Case c : {Case{"pair_path", 0x6c5ea07du}, Case{"light_path", 0x8b1a2be4u}, Case{"trio_path", 0xce4af4cau},
                 Case{"skull_path", 0x367d6f3du}, Case{"surface_path", 0xf3db9cd5u}, Case{"fire_palette", 0xe80b4e5bu}})
    EXPECT_EQ(fnv1a(dump(c.name)), c.fnv1a) << c.name << ": 0x" << std::hex << fnv1a(dump(c.name));
}

}  // namespace
