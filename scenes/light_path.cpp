#include "scenes/path_tables.h"

namespace scenes {

namespace {

// The three lights are a third of a turn apart; adding a quarter turn more (597 = 341 + 256,
// 938 = 682 + 256) turns each light's cosine into its sine.
constexpr std::int64_t x_phase[3] = {0, 341, 682};
constexpr std::int64_t y_phase[3] = {256, 597, 938};

constexpr std::int64_t centre_x = 160;
constexpr std::int64_t centre_y = 100;
constexpr std::uint32_t circle_records = 2560;  // five laps; the spiral overwrites the positions from 1510 on
constexpr std::uint32_t pulse_records = 3072;
constexpr std::uint32_t count_records = 1510;
constexpr std::uint32_t spiral_first = 1510;

// Angles here may be negative (a - 938 and the like); the table index wraps around the turn.
std::int32_t cos_at(const engine::CosTable& cos_table, std::int64_t angle) {
  return engine::cos_of(cos_table, platform::angle_mask(angle));
}

// Light positions as words w0..w5 (x1, y1, x2, y2, x3, y3).
void put_light(std::uint8_t* path_table, std::uint32_t i, int light, std::int64_t x, std::int64_t y) {
  put_path_word(path_table, light_path, i, 2 * light, x);
  put_path_word(path_table, light_path, i, 2 * light + 1, y);
}

// Radius 63 around the centre (C >> 9 of a value near 32263), a full turn every 512 records.
void build_circle(std::uint8_t* path_table, const engine::CosTable& cos_table) {
  for (std::uint32_t i = 0; i < circle_records; ++i) {
    const std::int64_t a = 1024 - 2 * static_cast<std::int64_t>(i % 512);
    for (int light = 0; light < 3; ++light)
      put_light(path_table, i, light, centre_x + (cos_at(cos_table, a - x_phase[light]) >> 9),
                centre_y + (cos_at(cos_table, a - y_phase[light]) >> 9));
  }
}

// w6: 0, 1, ... 63, 64, 63, ... 1, and again, 128 records a period.
void build_pulse(std::uint8_t* path_table) {
  for (std::uint32_t i = 0; i < pulse_records; ++i) {
    const std::uint32_t p = i % 128;
    put_path_word(path_table, light_path, i, 6, p < 64 ? p : 128 - p);
  }
}

// w7: how many lights beyond the first are lit, one more every 512 records.
void build_light_count(std::uint8_t* path_table) {
  for (std::uint32_t i = 0; i < count_records; ++i) put_path_word(path_table, light_path, i, 7, i < 512 ? 0 : i < 1024 ? 1 : 2);
}

// The radius factor f runs through a cosine once a lap (63 down to -64 and back), so the lights
// pass through the centre to the far side; the turning direction reverses every lap, and each half
// lap starts the angle again at 1023.
void build_spiral(std::uint8_t* path_table, const engine::CosTable& cos_table) {
  for (std::uint32_t i = spiral_first; i < light_path.records; ++i) {
    const std::uint32_t q = i - spiral_first;
    const bool odd_lap = (q / 512) % 2 == 1;
    const std::int64_t k = q % 512;
    const std::int64_t h = k % 256;
    const std::int64_t a = odd_lap ? 1023 + 4 * h : 1023 - 4 * h;
    const std::int64_t f = cos_at(cos_table, odd_lap ? 1024 - 2 * k : 2 * k) >> 9;
    for (int light = 0; light < 3; ++light)
      put_light(path_table, i, light, centre_x + (((cos_at(cos_table, a - x_phase[light]) >> 9) * f) >> 5),
                centre_y + (((cos_at(cos_table, a - y_phase[light]) >> 9) * f) >> 5));
  }
}

}  // namespace

void build_light_path(std::uint8_t* path_table, const engine::CosTable& cos_table) {
  build_circle(path_table, cos_table);
  build_pulse(path_table);
  build_light_count(path_table);
  build_spiral(path_table, cos_table);
}

}  // namespace scenes
