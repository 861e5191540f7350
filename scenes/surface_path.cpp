#include "scenes/path_tables.h"

namespace scenes {

// w0 is first the approach distance, then objects 11 and 12's angle_y, then their rocking angle_z;
// w1 is their y offset while they slide into place, then a turning angle for the outer objects.
void build_surface_path(std::uint8_t* path_table, const engine::CosTable& cos_table) {
  for (std::int64_t i = 0; i < 80; ++i) put_path_word(path_table, surface_path, static_cast<std::uint32_t>(i), 0, 650 - 5 * i);
  for (std::int64_t i = 80; i < 592; ++i) {
    const auto record = static_cast<std::uint32_t>(i);
    put_path_word(path_table, surface_path, record, 0, platform::angle_mask(256 - 6 * (i - 80)));
    put_path_word(path_table, surface_path, record, 1, 12000 - 23 * (i - 80));
  }
  // Three laps of 512 records, the cosine's angle starting again at 256 in each: the rocking
  // swings between -253 and +252 units, stored modulo 1024.
  for (std::int64_t i = 592; i < surface_path.records; ++i) {
    const auto record = static_cast<std::uint32_t>(i);
    const std::int64_t k = (i - 592) % 512;
    const std::int16_t cosine = platform::wrap16(engine::cos_of(cos_table, platform::angle_mask(256 - 6 * k)));
    put_path_word(path_table, surface_path, record, 0, platform::angle_mask(cosine >> 7));
    put_path_word(path_table, surface_path, record, 1, platform::angle_mask(4 * (i - 592)));
  }
}

}  // namespace scenes
