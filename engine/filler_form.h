// One form of the pixel loops as its FillerPaths table: each filler's indices and colour
// (filler_pixels.h) handed to the form's span writer. The forms differ only in that writer.
#pragma once

#include <cstdint>

#include "engine/filler_paths.h"
#include "engine/filler_pixels.h"
#include "engine/fillers.h"

namespace engine {

// `Spans<N, Indices, Colour>` is a form's span writer, built from a filler's indices and colour;
// its static draw_rows(target, plan, spans) draws a planned triangle's rows with it. The writer
// names the rows' code as well as the spans', so that a form can build both for its own
// instruction set.
template <template <int, typename, typename> class Spans>
struct FillerForm {
  template <int N, typename Indices, typename Colour>
  static void draw(const FillTarget& target, const TrianglePlan& plan, Indices indices, Colour colour) {
    Spans<N, Indices, Colour>::draw_rows(target, plan, Spans<N, Indices, Colour>{indices, colour});
  }

  static void gouraud(const FillTarget& target, const TrianglePlan& plan) {
    draw<1>(target, plan, ShadeIndices{}, ShadeColour{});
  }

  static void textured(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan) {
    draw<2>(target, plan, TexelIndices{}, TextureColour{texture});
  }

  static void lit_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
    draw<4>(target, plan, both_pair_indices, LitColour{maps.light_map, maps.texture});
  }

  static void bump_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
    draw<4>(target, plan, both_pair_indices,
            BumpColour{maps.texture, maps.light_map, maps.bump_column_map, maps.bump_row_map});
  }

  static void bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                          const TrianglePlan& plan) {
    // The same values and indices as the bump filler's; only the texel comes from one word.
    draw<4>(target, plan, packed_bump_indices, BumpTexelColour{texels, light_map});
  }

  static constexpr FillerPaths paths(const char* name) {
    return {name, gouraud, textured, lit_textured, bump_textured, bump_texels};
  }
};

}  // namespace engine
