#include "engine/fillers.h"

#include "engine/filler_plans.h"
#include "engine/math_tables.h"
#include "engine/scan_convert.h"
#include "engine/texel_index.h"

namespace engine {

bool plan_fill(FillerKind kind, const FillTarget& target, const FillVertex& a, const FillVertex& b,
               const FillVertex& c, TrianglePlan& plan) {
  switch (kind) {
    case FillerKind::gouraud: return plan_fill_as<FillerKind::gouraud>(target, a, b, c, plan);
    case FillerKind::textured: return plan_fill_as<FillerKind::textured>(target, a, b, c, plan);
    case FillerKind::lit_textured: return plan_fill_as<FillerKind::lit_textured>(target, a, b, c, plan);
    case FillerKind::bump_textured: return plan_fill_as<FillerKind::bump_textured>(target, a, b, c, plan);
  }
  return false;
}

void draw_planned_gouraud(const FillTarget& target, const TrianglePlan& plan) {
  draw_planned_rows<1>(target, plan, [](const Span<1>& s) {
    write_run(
        s, [](const auto& shade) { return std::array{shade[0] >> 16}; },
        [](const std::array<std::uint32_t, 1>& colour) { return static_cast<std::uint8_t>(colour[0]); });
  });
}

void draw_planned_textured(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan) {
  draw_planned_rows<2>(target, plan, [texture](const Span<2>& s) {
    write_run(
        s, [](const auto& uv) { return std::array{texel_index(uv[0], uv[1])}; },
        [texture](const std::array<std::uint32_t, 1>& texel) { return texture[texel[0]]; });
  });
}

void draw_planned_lit_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  const std::uint8_t* light_map = maps.light_map;
  const std::uint8_t* texture = maps.texture;
  draw_planned_rows<4>(target, plan, [light_map, texture](const Span<4>& s) {
    write_run(s, both_pair_indices, [light_map, texture](const std::array<std::uint32_t, 2>& at) {
      return static_cast<std::uint8_t>(light_map[at[0]] + texture[at[1]]);
    });
  });
}

void draw_planned_bump_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  // The maps go into the loops one by one, by value: held through a reference they would be read
  // again after every pixel written, as a byte store may change anything.
  const std::uint8_t* const texture = maps.texture;
  const std::uint8_t* const light_map = maps.light_map;
  const std::uint8_t* const columns = maps.bump_column_map;
  const std::uint8_t* const rows = maps.bump_row_map;
  draw_planned_rows<4>(target, plan, [texture, light_map, columns, rows](const Span<4>& s) {
    write_run(s, both_pair_indices, [texture, light_map, columns, rows](const std::array<std::uint32_t, 2>& at) {
      const std::uint32_t t = at[0];
      // The texel's relief moves the light sample by up to 120 columns and rows.
      const std::uint32_t e = (at[1] + columns[t] + (static_cast<std::uint32_t>(rows[t]) << 9)) & map_index_mask;
      return static_cast<std::uint8_t>(texture[t] + light_map[e]);
    });
  });
}

void draw_planned_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                              const TrianglePlan& plan) {
  // The same values and indices as the bump filler's; only the texel comes from one word.
  draw_planned_rows<4>(target, plan, [texels, light_map](const Span<4>& s) {
    write_run(s, packed_bump_indices, [texels, light_map](const std::array<std::uint32_t, 2>& at) {
      // The light index and the displacement, both from bit 14 up, over the texture's byte, which
      // stays the sum's low byte.
      const std::uint32_t sum = at[1] + texels[at[0]];
      return static_cast<std::uint8_t>(sum + light_map[sum >> bump_displacement_shift]);
    });
  });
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
