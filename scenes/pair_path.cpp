#include "scenes/path_tables.h"

namespace scenes {

namespace {

// Table A (w0, w1): object 0 turns a quarter turn about x while its y offset falls from 25600 to
// 100, then it holds still at 256, 0.
void build_descent(std::uint8_t* path_table) {
  for (std::uint32_t i = 0; i < 256; ++i) {
    put_path_word(path_table, pair_path_a, i, 0, i);
    put_path_word(path_table, pair_path_a, i, 1, 25600 - 100 * static_cast<std::int64_t>(i));
  }
  for (std::uint32_t i = 256; i < pair_path_a.records; ++i) {
    put_path_word(path_table, pair_path_a, i, 0, 256);
    put_path_word(path_table, pair_path_a, i, 1, 0);
  }
}

// One record of table B: w0 = object 0's angle_x (later a fade level), w1 = its y offset (later the
// view distance), w2 = object 1's y offset, w3 = object 1's angle_y.
void put_pair_record(std::uint8_t* path_table, std::uint32_t j, std::int64_t w0, std::int64_t w1, std::int64_t w2,
                     std::int64_t w3) {
  put_path_word(path_table, pair_path_b, j, 0, w0);
  put_path_word(path_table, pair_path_b, j, 1, w1);
  put_path_word(path_table, pair_path_b, j, 2, w2);
  put_path_word(path_table, pair_path_b, j, 3, w3);
}

// Object 1's spin about y: 2 units a record from 754, a full turn every 512 records.
std::uint16_t spin_angle(std::uint32_t j) { return platform::angle_mask(754 + 2 * (static_cast<std::int64_t>(j) - 70)); }

// Table B: object 1 rises into place within a second and spins; from record 1094 the view
// distance grows from 150 so both recede, and the last 64 records carry a fade level 0..63.
void build_pair_spin(std::uint8_t* path_table) {
  for (std::uint32_t j = 0; j < 70; ++j) put_pair_record(path_table, j, 256, 0, -29000 + 100 * static_cast<std::int64_t>(j), 754);
  for (std::uint32_t j = 70; j < 1094; ++j) put_pair_record(path_table, j, 256, 0, -22000, spin_angle(j));
  for (std::uint32_t j = 1094; j < 2118; ++j) put_pair_record(path_table, j, 256, 150 + (j - 1094), -22000, spin_angle(j));
  for (std::uint32_t j = 2118; j < pair_path_b.records; ++j)
    put_pair_record(path_table, j, j - 2118, 150 + (j - 1094), -22000, spin_angle(j));
}

}  // namespace

void build_pair_path(std::uint8_t* path_table) {
  build_descent(path_table);
  build_pair_spin(path_table);
}

}  // namespace scenes
