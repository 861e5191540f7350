#include "scenes/path_tables.h"

namespace scenes {

namespace {

using platform::angle_mask;

// Words that feed an angle are reduced modulo 1024; offsets, distances and fade levels are plain
// 16-bit values (-13944, 19600 and the like must survive).
void put_a(std::uint8_t* path_table, std::int64_t i, std::uint32_t word, std::int64_t value) {
  put_path_word(path_table, skull_path_a, static_cast<std::uint32_t>(i), word, value);
}
void put_b(std::uint8_t* path_table, std::int64_t j, std::uint32_t word, std::int64_t value) {
  put_path_word(path_table, skull_path_b, static_cast<std::uint32_t>(j), word, value);
}

// A rocking angle: 0, -2, ... -100, then up to +100 and back to 0, in steps of 2, 200 records a period.
std::int64_t swing(std::int64_t i) {
  const std::int64_t n = (i + 1) % 200;
  if (n <= 50) return -2 * n;
  if (n <= 150) return 2 * n - 200;
  return 400 - 2 * n;
}

// Table A, read with the clock itself (0..1603): object 5 alone. w0 is first the view distance,
// then angle_x, angle_z and offset_y in turn; the last rows move objects 5 and 6 in from both sides.
void build_skull_table_a(std::uint8_t* path_table) {
  for (std::int64_t i = 0; i < 920; ++i) {
    std::int64_t w0 = 100;
    if (i < 400) w0 = 500 - i;
    else if (i >= 610 && i < 710) w0 = i - 610;
    put_a(path_table, i, 0, w0);
    put_a(path_table, i, 1, angle_mask(swing(i)));
  }
  // The swing stops turning back: from its value 40 at record 919 it rises 4 a record.
  for (std::int64_t i = 920; i < 1154; ++i) {
    put_a(path_table, i, 0, angle_mask(40 + 4 * (i - 919)));
    put_a(path_table, i, 1, 0);
  }
  for (std::int64_t i = 1154; i < 1404; ++i) {
    put_a(path_table, i, 0, -56 * (i - 1154));
    put_a(path_table, i, 1, 0);
  }
  for (std::int64_t i = 1404; i < skull_path_a.records; ++i) {
    const std::int64_t offset = 30000 - 100 * (i - 1404);
    put_a(path_table, i, 0, offset);
    put_a(path_table, i, 1, -offset);
  }
}

// Table B, read with j = clock - 1604, phases 7 to 20. Each run writes only the words its phase
// reads; the others keep what the buffer held.
void build_skull_table_b(std::uint8_t* path_table) {
  // Objects 5 and 6 tumble, then twice as fast.
  for (std::int64_t j = 0; j < 512; ++j) {
    const std::int64_t angle = angle_mask(j < 256 ? 4 * j : 8 * (j - 256));
    for (std::uint32_t word = 0; word < 3; ++word) put_b(path_table, j, word, angle);
  }
  // Object 7 comes in along y, then turns about x.
  for (std::int64_t j = 512; j < 632; ++j) put_b(path_table, j, 1, 17000 - 100 * (j - 512));
  for (std::int64_t j = 632; j < 792; ++j) put_b(path_table, j, 1, angle_mask(j - 632));
  // Object 7 alone backs away: its y offset and the view distance, each step held two records.
  for (std::int64_t j = 792; j < 992; ++j) {
    const std::int64_t c = (j - 791) / 2;
    put_b(path_table, j, 0, 5000 - 25 * c);
    put_b(path_table, j, 1, 100 + c);
  }
  // Objects 7 to 9 turn about y while the view comes closer.
  for (std::int64_t j = 992; j < 1044; ++j) {
    put_b(path_table, j, 0, angle_mask(10 * (j - 992)));
    put_b(path_table, j, 1, 200 - (j - 992));
  }
  put_b(path_table, 1044, 0, angle_mask(512));
  put_b(path_table, 1044, 1, 150);
  // Objects 8 and 9 move out along z and back, twice, then out once more (43 records a run).
  for (std::int64_t j = 1045; j < 1217; ++j) {
    const std::int64_t run = (j - 1045) / 43;
    const std::int64_t k = (j - 1045) % 43;
    put_b(path_table, j, 0, run % 2 == 0 ? -6500 - 400 * k : -23700 + 400 * k);
  }
  for (std::int64_t j = 1217; j < 1260; ++j) put_b(path_table, j, 0, -6500 - 400 * (j - 1217));
  // Objects 8 and 9 turn against each other, then come back along z.
  for (std::int64_t j = 1260; j < 1503; ++j) {
    put_b(path_table, j, 0, angle_mask(512 - 4 * (j - 1260)));
    put_b(path_table, j, 1, angle_mask(512 + 4 * (j - 1260)));
  }
  for (std::int64_t j = 1503; j < 1546; ++j) put_b(path_table, j, 0, -23700 + 400 * (j - 1503));
  // Object 7 nods about x: up from 160, held at 200, back down.
  for (std::int64_t j = 1546; j < 1586; ++j) put_b(path_table, j, 0, angle_mask(160 + (j - 1546)));
  for (std::int64_t j = 1586; j < 1626; ++j) put_b(path_table, j, 0, angle_mask(200));
  for (std::int64_t j = 1626; j < 1666; ++j) put_b(path_table, j, 0, angle_mask(200 - (j - 1626)));
  // All three turn about y, then tumble.
  for (std::int64_t j = 1666; j < 1922; ++j) put_b(path_table, j, 0, angle_mask(512 + 8 * (j - 1666)));
  for (std::int64_t j = 1922; j < 2178; ++j) {
    const std::int64_t n = j - 1922;
    put_b(path_table, j, 0, angle_mask(512 + 4 * n));
    put_b(path_table, j, 1, angle_mask(4 * n));
    put_b(path_table, j, 2, angle_mask(160 + 4 * n));
  }
  // Object 7 moves off along y; all turn; the last 64 records carry a fade level 0..63.
  for (std::int64_t j = 2178; j < 2228; ++j) put_b(path_table, j, 0, 400 * (j - 2178));
  for (std::int64_t j = 2228; j < 2484; ++j) put_b(path_table, j, 0, angle_mask(512 + 4 * (j - 2228)));
  for (std::int64_t j = 2484; j < skull_path_b.records; ++j) {
    put_b(path_table, j, 0, angle_mask(512 + 4 * (j - 2484)));
    put_b(path_table, j, 1, j - 2484);
  }
}

}  // namespace

void build_skull_path(std::uint8_t* path_table) {
  build_skull_table_a(path_table);
  build_skull_table_b(path_table);
}

}  // namespace scenes
