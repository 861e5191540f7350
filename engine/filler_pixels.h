// What each filler's pixel reads: `indices` turns a pixel's values into the map indices it reads
// (for one pixel's std::uint32_t values and for several pixels' lanes alike), `colour` reads the
// maps at one pixel's indices and gives its colour. Every form of the pixel loops draws with them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/fillers.h"
#include "engine/math_tables.h"
#include "engine/texel_index.h"

namespace engine {

// Gouraud: the colour is the shade's integer part.
struct ShadeIndices {
  template <typename K>
  auto operator()(const K& shade) const {
    return std::array{shade[0] >> 16};
  }
};
struct ShadeColour {
  std::uint8_t operator()(const std::array<std::uint32_t, 1>& shade) const {
    return static_cast<std::uint8_t>(shade[0]);
  }
};

// Textured: the texel at pair 1, unchanged.
struct TexelIndices {
  template <typename K>
  auto operator()(const K& uv) const {
    return std::array{texel_index(uv[0], uv[1])};
  }
};
// The maps are held by value, so that the loops keep them in registers: a byte store may change
// anything that they would have to read again through a reference.
struct TextureColour {
  const std::uint8_t* texture;
  std::uint8_t operator()(const std::array<std::uint32_t, 1>& at) const { return texture[at[0]]; }
};

// Lit textured (both_pair_indices): the light map at pair 1 plus the texture at pair 2.
struct LitColour {
  const std::uint8_t* light_map;
  const std::uint8_t* texture;
  std::uint8_t operator()(const std::array<std::uint32_t, 2>& at) const {
    return static_cast<std::uint8_t>(light_map[at[0]] + texture[at[1]]);
  }
};

// Bump textured (both_pair_indices): the texture at pair 1 plus the light map at pair 2, which the
// texel's relief moves by up to 120 columns and rows.
struct BumpColour {
  const std::uint8_t* texture;
  const std::uint8_t* light_map;
  const std::uint8_t* columns;
  const std::uint8_t* rows;
  std::uint8_t operator()(const std::array<std::uint32_t, 2>& at) const {
    const std::uint32_t t = at[0];
    const std::uint32_t e = (at[1] + columns[t] + (static_cast<std::uint32_t>(rows[t]) << 9)) & map_index_mask;
    return static_cast<std::uint8_t>(texture[t] + light_map[e]);
  }
};

// The same from the packed texels (packed_bump_indices): the light index and the displacement,
// both from bit 14 up, over the texture's byte, which stays the sum's low byte.
struct BumpTexelColour {
  const std::uint32_t* texels;
  const std::uint8_t* light_map;
  std::uint8_t operator()(const std::array<std::uint32_t, 2>& at) const {
    const std::uint32_t sum = at[1] + texels[at[0]];
    return static_cast<std::uint8_t>(sum + light_map[sum >> bump_displacement_shift]);
  }
};

}  // namespace engine
