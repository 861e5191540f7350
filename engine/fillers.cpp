#include "engine/fillers.h"

#include "engine/filler_form.h"
#include "engine/filler_paths.h"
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

namespace {

// The plain form: four pixels' indices at a time in generic vectors, each pixel written alone.
// The span writer goes into the rows' code whole, as it did when it was a lambda of each filler.
template <int N, typename Indices, typename Colour>
struct PlainSpans {
  Indices indices;
  Colour colour;
  [[gnu::always_inline]] void operator()(const Span<N>& span) const { write_run(span, indices, colour); }
  static void draw_rows(const FillTarget& target, const TrianglePlan& plan, const PlainSpans& spans) {
    draw_planned_rows<N>(target, plan, spans);
  }
};

}  // namespace

const FillerPaths plain_filler_paths = FillerForm<PlainSpans>::paths("plain");

const FillerPaths& chosen_filler_paths() {
  static const FillerPaths& chosen = wide_filler_paths() ? *wide_filler_paths() : plain_filler_paths;
  return chosen;
}

namespace {

// Triangles at least this many pixels wide at their middle row are drawn with the chosen form;
// narrower ones with the plain form. The wide form draws triangles of any width, its rows and
// spans in one function. With every one- and two-value span in lanes, triangles from 8 pixels
// wide in it took fewer instructions a frame than from 16 or 32 on every demo set, at 320x200 and
// at 1280x1024; all of them (from 0) took up to 1% fewer at 1280x1024 on the four-value sets but
// 1.5% more on the pair set at 320x200, where most triangles are a few pixels wide. Both forms
// write the same bytes, so the choice is only a matter of speed: a width that wraps around the
// 32 bits just picks one.
constexpr std::int32_t wide_from_width = 8;

const FillerPaths& paths_for(const TrianglePlan& plan) {
  const std::int32_t width = static_cast<std::int32_t>(plan.start_short - plan.start_long) >> 16;
  return width >= wide_from_width || width <= -wide_from_width ? chosen_filler_paths() : plain_filler_paths;
}

}  // namespace

void draw_planned_gouraud(const FillTarget& target, const TrianglePlan& plan) {
  paths_for(plan).gouraud(target, plan);
}

void draw_planned_textured(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan) {
  paths_for(plan).textured(target, texture, plan);
}

void draw_planned_lit_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  paths_for(plan).lit_textured(target, maps, plan);
}

void draw_planned_bump_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan) {
  paths_for(plan).bump_textured(target, maps, plan);
}

void draw_planned_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                              const TrianglePlan& plan) {
  paths_for(plan).bump_texels(target, texels, light_map, plan);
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
