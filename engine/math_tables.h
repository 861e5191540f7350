// Integer tables the engine computes at start instead of storing: the cosine table every rotation
// reads, two integer square roots, the light maps that environment lighting samples and the bump
// maps derived from a picture's brightness.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

// Every map is 512 columns by 512 rows of bytes, row-major; texel (column c, row r) is byte r*512 + c.
inline constexpr std::uint32_t map_side = 512;
inline constexpr std::uint32_t map_bytes = map_side * map_side;
// A texel index wraps around the whole map with this mask.
inline constexpr std::uint32_t map_index_mask = map_bytes - 1;
// The bump builder's height map keeps one spare row below the last, for the differences downward.
inline constexpr std::uint32_t height_map_bytes = map_bytes + map_side;

// 1024 entries to the turn, scaled by about 32263.88 (2^24 / 520); the recurrence's drift is part
// of the table.
using CosTable = std::array<std::int32_t, 1024>;

CosTable build_cos_table();

// cos and sin of an angle (1024 to the turn). Angles are masked with 0x3FF so that no angle, however
// a caller came by it, reads outside the table. Note sin(0) is table[256] = -38, not 0.
constexpr std::int32_t cos_of(const CosTable& table, std::uint32_t angle) { return table[angle & 0x3FF]; }
constexpr std::int32_t sin_of(const CosTable& table, std::uint32_t angle) { return table[(256u - angle) & 0x3FF]; }

// Newton's iteration from n itself; floor(sqrt(n)) except for some n = k*k - 1, where it gives k.
// The domain is 1..65534 (1..2^31 - 1). n = 0 has no defined start (n / n) and gives the root 0,
// which every caller would use anyway; 16-bit 65535 gives its floor root 255.
std::uint16_t isqrt16(std::uint16_t n);
std::uint32_t isqrt32(std::uint32_t n);
// The iteration itself, step by step; isqrt16 answers from a table made with it.
std::uint16_t isqrt16_newton(std::uint16_t n);
// That table: isqrt16(n) for every 16-bit n, made on first use; for loops that look up many roots.
const std::uint8_t* isqrt16_table();

// The radial light maps: values 0..127, bright centre at (254, 254), falling by one every two
// texels; the high map is the same plus 128.
void build_radial_light_maps(std::uint8_t* low, std::uint8_t* high);
// 14 bands 0, 16, ..., 208 around (256, 256): added to a 16-colour texel it picks a brightness band.
void build_banded_light_map(std::uint8_t* map);

// The bump maps from a 512x512 texture and the 16 base colours (6-bit red, green, blue triples)
// of its palette. `height` is scratch of height_map_bytes; its spare row is cleared here.
void compute_bump_maps(const std::uint8_t* texture, const std::uint8_t* base_colours, std::uint8_t* height,
                       std::uint8_t* column_map, std::uint8_t* row_map);

}  // namespace engine
