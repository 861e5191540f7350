// How the fillers turn interpolated texture coordinates into map indices, for one pixel, for four
// pixels at once (Lanes) and for one pixel whose values sit side by side (PixelLanes).
#pragma once

#include <array>
#include <cstdint>

#include "engine/fillers.h"
#include "engine/math_tables.h"
#include "engine/scan_convert.h"

namespace engine {

// Texel of a 16.16 coordinate pair: the row (V's whole part) wraps around the map, the column
// (U's whole part, unsigned 16-bit) does not and may run on into the next rows; the final mask keeps
// even those reads inside the map.
// Works on one pixel's coordinates or on four pixels' (Lanes).
template <typename U>
inline U texel_index(U u, U v) {
  return (((v >> 7) & 0x3FE00u) + (u >> 16)) & map_index_mask;
}

// The texel indices of pair 1 (values 0 and 1), then of pair 2 (values 2 and 3).
struct BothPairIndices {
  static constexpr bool takes_pixel_lanes = true;
  template <typename K>
  auto operator()(const K& k) const {
    return std::array{texel_index(k[0], k[1]), texel_index(k[2], k[3])};
  }
  std::array<std::uint32_t, 2> operator()(const PixelLanes& pixel) const {
    const Lanes rows = (pixel.k >> 7) & 0x3FE00u;  // meant for the v lanes, 1 and 3
    const Lanes columns = pixel.k >> 16;           // meant for the u lanes, 0 and 2
    const Lanes sums = (columns + Lanes{rows[1], rows[0], rows[3], rows[2]}) & map_index_mask;
    return {sums[0], sums[2]};
  }
};
inline constexpr BothPairIndices both_pair_indices;

// texel_index(u, v) held from bit 14 up, where bump_texel keeps the displacement, worked out in
// place: V's nine row bits (16..24) go to bits 23..31 and U's whole part to bits 14..29, so that
// the top of the 32-bit word wraps the sum as the mask wraps the index.
static_assert(bump_displacement_shift == 14, "the shifts and masks below place the index at bit 14");
template <typename U>
inline U high_texel_index(U u, U v) {
  return ((v << 7) & 0xFF800000u) + ((u >> 2) & 0xFFFFC000u);
}

// The texel index of pair 1, then pair 2's from bit 14 up, for the packed bump filler.
struct PackedBumpIndices {
  static constexpr bool takes_pixel_lanes = true;
  template <typename K>
  auto operator()(const K& k) const {
    return std::array{texel_index(k[0], k[1]), high_texel_index(k[2], k[3])};
  }
  std::array<std::uint32_t, 2> operator()(const PixelLanes& pixel) const {
    const auto both = both_pair_indices(pixel);
    return {both[0], both[1] << bump_displacement_shift};
  }
};
inline constexpr PackedBumpIndices packed_bump_indices;

}  // namespace engine
