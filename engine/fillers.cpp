#include "engine/fillers.h"

#include "engine/filler_paths.h"
#include "engine/filler_pixels.h"
#include "engine/math_tables.h"
#include "engine/scan_convert.h"
#include "engine/texel_index.h"

namespace engine {

namespace {

ScanCorner<1> shade_corner(const FillVertex& v) { return {v.row, v.column, {v.first_u}}; }
ScanCorner<2> pair1_corner(const FillVertex& v) { return {v.row, v.column, {v.first_u, v.first_v}}; }
ScanCorner<4> both_pairs_corner(const FillVertex& v) {
  return {v.row, v.column, {v.first_u, v.first_v, v.second_u, v.second_v}};
}

// Bits of the values that are texture coordinates, for the seam correction.
constexpr unsigned lit_seam_values = 1u << 2;                  // second_u
constexpr unsigned bump_seam_values = (1u << 0) | (1u << 1);   // first_u, first_v

}  // namespace

bool plan_fill(FillerKind kind, const FillTarget& target, const FillVertex& a, const FillVertex& b,
               const FillVertex& c, TrianglePlan& plan) {
  switch (kind) {
    case FillerKind::gouraud:
      return plan_triangle<1>(target, shade_corner(a), shade_corner(b), shade_corner(c), 0, plan);
    case FillerKind::textured:
      return plan_triangle<2>(target, pair1_corner(a), pair1_corner(b), pair1_corner(c), 0, plan);
    case FillerKind::lit_textured:
      // Values: environment u, v, then texture u, v.
      return plan_triangle<4>(target, both_pairs_corner(a), both_pairs_corner(b), both_pairs_corner(c),
                              lit_seam_values, plan);
    case FillerKind::bump_textured:
      // Values: texture u, v, then environment u, v.
      return plan_triangle<4>(target, both_pairs_corner(a), both_pairs_corner(b), both_pairs_corner(c),
                              bump_seam_values, plan);
  }
  return false;
}

namespace {

// The plain form: four pixels' indices at a time in generic vectors, each pixel written alone.

void plain_gouraud(const FillTarget& target, const TrianglePlan& plan) {
  draw_planned_rows<1>(target, plan, [](const Span<1>& s) { write_run(s, ShadeIndices{}, ShadeColour{}); });
}

void plain_textured(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan) {
  const TextureColour colour{texture};
  draw_planned_rows<2>(target, plan, [colour](const Span<2>& s) { write_run(s, TexelIndices{}, colour); });
}

void plain_lit_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  const LitColour colour{maps.light_map, maps.texture};
  draw_planned_rows<4>(target, plan, [colour](const Span<4>& s) { write_run(s, both_pair_indices, colour); });
}

void plain_bump_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  const BumpColour colour{maps.texture, maps.light_map, maps.bump_column_map, maps.bump_row_map};
  draw_planned_rows<4>(target, plan, [colour](const Span<4>& s) { write_run(s, both_pair_indices, colour); });
}

void plain_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                       const TrianglePlan& plan) {
  // The same values and indices as the bump filler's; only the texel comes from one word.
  const BumpTexelColour colour{texels, light_map};
  draw_planned_rows<4>(target, plan, [colour](const Span<4>& s) { write_run(s, packed_bump_indices, colour); });
}

}  // namespace

const FillerPaths plain_filler_paths{"plain", plain_gouraud, plain_textured, plain_lit_textured, plain_bump_textured,
                                     plain_bump_texels};

const FillerPaths& chosen_filler_paths() {
  static const FillerPaths& chosen = wide_filler_paths() ? *wide_filler_paths() : plain_filler_paths;
  return chosen;
}

void draw_planned_gouraud(const FillTarget& target, const TrianglePlan& plan) {
  chosen_filler_paths().gouraud(target, plan);
}

void draw_planned_textured(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan) {
  chosen_filler_paths().textured(target, texture, plan);
}

void draw_planned_lit_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  chosen_filler_paths().lit_textured(target, maps, plan);
}

void draw_planned_bump_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  chosen_filler_paths().bump_textured(target, maps, plan);
}

void draw_planned_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                              const TrianglePlan& plan) {
  chosen_filler_paths().bump_texels(target, texels, light_map, plan);
}

void fill_gouraud(const FillTarget& target, const FillVertex& a, const FillVertex& b, const FillVertex& c) {
  TrianglePlan plan;
  if (plan_fill(FillerKind::gouraud, target, a, b, c, plan)) draw_planned_gouraud(target, plan);
}

void fill_textured(const FillTarget& target, const std::uint8_t* texture, const FillVertex& a, const FillVertex& b,
                   const FillVertex& c) {
  TrianglePlan plan;
  if (plan_fill(FillerKind::textured, target, a, b, c, plan)) draw_planned_textured(target, texture, plan);
}

void fill_lit_textured(const FillTarget& target, const FillMaps& maps, const FillVertex& a, const FillVertex& b,
                       const FillVertex& c) {
  TrianglePlan plan;
  if (plan_fill(FillerKind::lit_textured, target, a, b, c, plan)) draw_planned_lit_textured(target, maps, plan);
}

void fill_bump_textured(const FillTarget& target, const FillMaps& maps, const FillVertex& a, const FillVertex& b,
                        const FillVertex& c) {
  TrianglePlan plan;
  if (plan_fill(FillerKind::bump_textured, target, a, b, c, plan)) draw_planned_bump_textured(target, maps, plan);
}

std::vector<std::uint32_t> pack_bump_texels(const std::uint8_t* texture, const std::uint8_t* column_map,
                                            const std::uint8_t* row_map) {
  std::vector<std::uint32_t> words(map_bytes);
  for (std::uint32_t t = 0; t < map_bytes; ++t) words[t] = bump_texel(texture[t], column_map[t], row_map[t]);
  return words;
}

void fill_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                      const FillVertex& a, const FillVertex& b, const FillVertex& c) {
  TrianglePlan plan;
  if (plan_fill(FillerKind::bump_textured, target, a, b, c, plan))
    draw_planned_bump_texels(target, texels, light_map, plan);
}

}  // namespace engine
