#include "scenes/path_tables.h"

namespace scenes {

namespace {

// w0 of record i. The first two rows are object 2's x offset as it flies in; from record 1050 on
// the word is a view distance that swings between about 60 and 200.
std::int64_t trio_reach(std::int64_t i) {
  if (i < 950) return 31500 - 30 * i;
  if (i < 1050) return 3000 - 30 * (i - 950);
  if (i < 1171) return 200 - (i - 1050);
  if (i < 1292) return 79 + (i - 1171);
  if (i < 1922) {
    // Three times: 70 records at 200, 70 coming close (200, 198, ... 62), 70 backing off (60, ... 198).
    const std::int64_t n = (i - 1292) % 210;
    if (n < 70) return 200;
    if (n < 140) return 200 - 2 * (n - 70);
    return 60 + 2 * (n - 140);
  }
  if (i < 2043) return 200 - (i - 1922);
  if (i < 2164) return 79 + (i - 2043);
  return 200;
}

}  // namespace

// w1..w3 are three angle counters starting at 0, 1000 and 256, each advanced before its record is
// written; the first turns down one unit a record until record 949 and then up.
void build_trio_path(std::uint8_t* path_table) {
  std::int64_t angle_x = 0;
  std::int64_t angle_y = 1000;
  std::int64_t angle_z = 256;
  for (std::uint32_t i = 0; i < trio_path.records; ++i) {
    angle_x = platform::angle_mask(i < 950 ? angle_x - 1 : angle_x + 1);
    angle_y = platform::angle_mask(angle_y + 2);
    angle_z = platform::angle_mask(angle_z + 3);
    put_path_word(path_table, trio_path, i, 0, trio_reach(i));
    put_path_word(path_table, trio_path, i, 1, angle_x);
    put_path_word(path_table, trio_path, i, 2, angle_y);
    put_path_word(path_table, trio_path, i, 3, angle_z);
  }
}

}  // namespace scenes
