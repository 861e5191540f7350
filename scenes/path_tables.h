// The per-tick motion tables the scenes generate for themselves. Each scene fills the shared
// 100000-byte path table with its generator before its first frame and then takes the record whose
// index is the clock value. Every record field is a 16-bit little-endian word; a generator writes
// only the words its table uses, and the scene reads them signed or unsigned as each field needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math_tables.h"
#include "platform/integer.h"

namespace scenes {

inline constexpr std::uint32_t path_table_bytes = 100000;

// Where one table lies in the path table: record i starts at offset + record_bytes * i.
struct PathLayout {
  std::uint32_t offset;        // first byte of record 0
  std::uint32_t record_bytes;  // 4, 8 or 16: two, four or eight words
  std::uint32_t records;

  constexpr std::uint32_t end() const { return offset + record_bytes * records; }
  constexpr std::uint32_t word_offset(std::uint32_t record, std::uint32_t word) const {
    return offset + record_bytes * record + 2 * word;
  }
};

inline constexpr PathLayout pair_path_a{0, 4, 396};
inline constexpr PathLayout pair_path_b{pair_path_a.end(), 8, 2182};
inline constexpr PathLayout light_path{0, 16, 4070};
inline constexpr PathLayout trio_path{0, 8, 2514};
inline constexpr PathLayout skull_path_a{0, 4, 1604};
inline constexpr PathLayout skull_path_b{skull_path_a.end(), 16, 2548};
inline constexpr PathLayout surface_path{0, 16, 2128};

// Stores the low 16 bits of value as word `word` of record `record`. Callers reduce angles with
// platform::angle_mask first; every other value simply wraps to 16 bits.
inline void put_path_word(std::uint8_t* path_table, const PathLayout& table, std::uint32_t record,
                          std::uint32_t word, std::int64_t value) {
  platform::store_u16(path_table + table.word_offset(record, word), platform::low16(value));
}

// A record's word as the scenes read it: signed (offsets, distances, levels) or unsigned (angles).
inline std::int16_t path_word(const std::uint8_t* path_table, const PathLayout& table, std::uint32_t record,
                              std::uint32_t word) {
  return platform::load_s16(path_table + table.word_offset(record, word));
}
inline std::uint16_t path_angle(const std::uint8_t* path_table, const PathLayout& table, std::uint32_t record,
                                std::uint32_t word) {
  return platform::load_u16(path_table + table.word_offset(record, word));
}

// The generators. path_table needs room for the end of the generator's last table (at most
// path_table_bytes).
// Object 0 descends and turns, object 1 comes in and spins, then both recede and fade (tables A, B).
void build_pair_path(std::uint8_t* path_table);
// Three lights on a circle, then on reversing spirals; pulse levels and light counts.
void build_light_path(std::uint8_t* path_table, const engine::CosTable& cos_table);
// Object 2 flies in, then a view distance that swings in and out; three turning angles.
void build_trio_path(std::uint8_t* path_table);
// The skull scene's twenty phases: table A for clock 0..1603, table B from clock 1604 on.
void build_skull_path(std::uint8_t* path_table);
// Approach distances, a slide along y and a rocking angle on a cosine.
void build_surface_path(std::uint8_t* path_table, const engine::CosTable& cos_table);

// The bytes of one generated table for study ("pair_path", "light_path", "trio_path",
// "skull_path", "surface_path", "fire_palette"): the generator run into a zero-filled buffer of
// exactly the table's size, so words it leaves are 0. Nothing for any other name.
std::optional<std::vector<std::uint8_t>> path_dump_bytes(std::string_view name);
// The names path_dump_bytes knows, for a --help or an error message.
const std::vector<std::string_view>& path_dump_names();

}  // namespace scenes
