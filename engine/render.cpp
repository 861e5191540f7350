#include "engine/render.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/filler_plans.h"
#include "engine/fixed.h"
#include "engine/transform.h"

namespace engine {

void compute_depth_keys(Engine& engine) {
  const auto& slots = engine.vertex_slots;
  for (int i = engine.selection.first_face; i <= engine.selection.last_face; ++i) {
    const FaceRecord& f = engine.mesh.faces[i];
    const std::int32_t sum = slots[f.vertex_a].w[slot_depth] + slots[f.vertex_b].w[slot_depth] +
                             slots[f.vertex_c].w[slot_depth];
    engine.depth_keys[i] = wrap16(sum >> 2);
  }
}

namespace {

enum class Slot { texture, second_texture, third_texture };
// What each draw loop puts into a corner's two pairs, as slot word indices (-1: not used).
struct PairWords {
  int first_u, first_v, second_u, second_v;
};
struct FaceDrawing {
  FillerKind filler;
  Slot map;  // the map used in texture's place for the face
  PairWords pairs;
};

constexpr PairWords shade_pair{slot_shade, slot_texture_v, -1, -1};
constexpr PairWords env_pair{slot_env_u, slot_env_v, -1, -1};
constexpr PairWords texture_pair_mode3{3, 4, -1, -1};
constexpr PairWords env_then_texture{slot_env_u, slot_env_v, slot_texture_u, slot_texture_v};
constexpr PairWords texture_then_env{slot_texture_u, slot_texture_v, slot_env_u, slot_env_v};

// The dispatch table: render mode 1..5 by face style (1, 3, any other).
constexpr FaceDrawing dispatch[5][3] = {
    {{FillerKind::gouraud, Slot::texture, shade_pair},
     {FillerKind::gouraud, Slot::texture, shade_pair},
     {FillerKind::gouraud, Slot::texture, shade_pair}},
    {{FillerKind::textured, Slot::texture, env_pair},
     {FillerKind::textured, Slot::second_texture, env_pair},
     {FillerKind::textured, Slot::second_texture, env_pair}},
    {{FillerKind::textured, Slot::texture, texture_pair_mode3},
     {FillerKind::textured, Slot::texture, texture_pair_mode3},
     {FillerKind::textured, Slot::texture, texture_pair_mode3}},
    {{FillerKind::lit_textured, Slot::texture, env_then_texture},
     {FillerKind::textured, Slot::second_texture, env_pair},
     {FillerKind::lit_textured, Slot::third_texture, env_then_texture}},
    {{FillerKind::bump_textured, Slot::texture, texture_then_env},
     {FillerKind::bump_textured, Slot::texture, texture_then_env},
     {FillerKind::bump_textured, Slot::texture, texture_then_env}},
};

constexpr FillVertex corner(const VertexSlot& slot, const PairWords& pairs) {
  auto word = [&slot](int index) -> std::int16_t { return index < 0 ? 0 : slot.w[static_cast<std::size_t>(index)]; };
  return {slot.w[slot_row], slot.w[slot_column], word(pairs.first_u), word(pairs.first_v), word(pairs.second_u),
          word(pairs.second_v)};
}

// Clockwise on screen (rows growing downward) or without area; differences are 16-bit.
bool faces_viewer(const VertexSlot& a, const VertexSlot& b, const VertexSlot& c) {
  const std::int32_t xa = a.w[slot_column], ya = a.w[slot_row];
  const std::int32_t dxb = sub16(b.w[slot_column], xa), dyb = sub16(b.w[slot_row], ya);
  const std::int32_t dxc = sub16(c.w[slot_column], xa), dyc = sub16(c.w[slot_row], ya);
  return dxc * dyb <= dxb * dyc;
}

}  // namespace

// A FaceDrawing as a type, so that it passes into a generic lambda as a constant.
template <int Mode, int Column>
struct DrawingOf {
  static constexpr FaceDrawing value = dispatch[Mode - 1][Column];
};

// Calls `step` with the FaceDrawing constant of render mode Mode for the face at `position`: the
// mode and the face's style fix the corner words, the filler and its map at compile time.
template <int Mode, typename Step>
void with_face_drawing(const Engine& engine, std::uint16_t position, Step&& step) {
  const std::uint8_t style = engine.mesh.faces[position].style;
  if (style == 1)
    step(DrawingOf<Mode, 0>{});
  else if (style == 3)
    step(DrawingOf<Mode, 1>{});
  else
    step(DrawingOf<Mode, 2>{});
}

// The plan of the face at `position` as render mode Mode draws it; false when it draws nothing.
template <int Mode>
bool plan_face(const Engine& engine, const FillTarget& target, std::uint16_t position, TrianglePlan& plan) {
  bool draws = false;
  with_face_drawing<Mode>(engine, position, [&](auto how_constant) {
    constexpr FaceDrawing how = decltype(how_constant)::value;
    const FaceRecord& face = engine.mesh.faces[position];
    const FillVertex a = corner(engine.vertex_slots[face.vertex_a], how.pairs);
    const FillVertex b = corner(engine.vertex_slots[face.vertex_b], how.pairs);
    const FillVertex c = corner(engine.vertex_slots[face.vertex_c], how.pairs);
    draws = plan_fill_as<how.filler>(target, a, b, c, plan);
  });
  return draws;
}

// The target's rows of the face at `position`, from its plan.
template <int Mode>
void draw_planned_face(const Engine& engine, const FillTarget& target, std::uint16_t position,
                       const TrianglePlan& plan, const std::uint32_t* texels) {
  with_face_drawing<Mode>(engine, position, [&](auto how_constant) {
    constexpr FaceDrawing how = decltype(how_constant)::value;
    const MapSlots& slots = engine.maps;
    const std::uint8_t* map = how.map == Slot::texture          ? slots.texture
                              : how.map == Slot::second_texture ? slots.second_texture
                                                                : slots.third_texture;
    if constexpr (how.filler == FillerKind::gouraud)
      draw_planned_gouraud(target, plan);
    else if constexpr (how.filler == FillerKind::textured)
      draw_planned_textured(target, map, plan);
    else if constexpr (how.filler == FillerKind::lit_textured)
      draw_planned_lit_textured(target, {map, slots.light_map, nullptr, nullptr}, plan);
    else {
      static_assert(how.map == Slot::texture, "the packed texels hold texture's bytes");
      if (texels)
        draw_planned_bump_texels(target, texels, slots.light_map, plan);
      else
        draw_planned_bump_textured(target, {map, slots.light_map, slots.bump_column_map, slots.bump_row_map}, plan);
    }
  });
}

// The packed texels, when they were made from this frame's texture and bump maps.
const std::uint32_t* bump_texels_of(const Engine& engine) {
  return engine.bump_texels.stand_for(engine.maps) ? engine.bump_texels.words.data() : nullptr;
}

// Draws the faces listed in `front` (positions, farthest first) on one thread, each planned and
// drawn in turn.
template <int Mode>
void draw_front_faces(const Engine& engine, const FillTarget& target, const std::vector<std::uint16_t>& front) {
  const std::uint32_t* const texels = bump_texels_of(engine);
  for (const std::uint16_t position : front) {
    TrianglePlan plan;
    if (plan_face<Mode>(engine, target, position, plan)) draw_planned_face<Mode>(engine, target, position, plan, texels);
  }
}

// The same on several lanes: every face's plan first, the faces shared out among the lanes; then
// the rows in bands, several to a lane, each band a part that the first free lane takes. A band
// walks every planned face in order and draws its own rows, so each pixel's last writer is the
// face that writes it last on one thread, and a band's faces read a band's share of the maps.
template <int Mode>
void draw_front_faces_in_parts(Engine& engine, const FillTarget& target, int lanes) {
  const std::vector<std::uint16_t>& front = engine.front_faces;
  std::vector<TrianglePlan>& plans = engine.face_plans;
  plans.resize(front.size());
  const std::size_t faces = front.size(), shares = static_cast<std::size_t>(lanes);
  auto plan_share = [&](int share) {
    const std::size_t begin = faces * static_cast<std::size_t>(share) / shares;
    const std::size_t end = faces * static_cast<std::size_t>(share + 1) / shares;
    for (std::size_t i = begin; i < end; ++i)
      if (!plan_face<Mode>(engine, target, front[i], plans[i])) plans[i] = TrianglePlan{};
  };
  platform::run_parts(*engine.part_runner, lanes, plan_share);

  const std::uint32_t* const texels = bump_texels_of(engine);
  const int bands = lanes * platform::bands_per_lane;
  const int band_rows = (target.height + bands - 1) / bands;
  auto draw_band = [&](int band) {
    FillTarget rows = target;
    rows.first_row = band * band_rows;
    rows.end_row = rows.first_row + band_rows;
    for (std::size_t i = 0; i < faces; ++i)
      if (touches_rows(plans[i], rows)) draw_planned_face<Mode>(engine, rows, front[i], plans[i], texels);
  };
  platform::run_parts(*engine.part_runner, bands, draw_band);
}

void draw_faces(Engine& engine) {
  // The facing test and the fillers' own screen test first, over all faces, listing the faces
  // that can draw without a branch per face; the drawing then only sees those.
  const FillTarget target = engine.fill_target();
  auto& front = engine.front_faces;
  front.resize(static_cast<std::size_t>(std::max(0, engine.selection.last_face - engine.selection.first_face + 1)));
  std::size_t count = 0;
  for (int i = engine.selection.last_face; i >= engine.selection.first_face; --i) {
    const FaceRecord& face = engine.mesh.faces[i];
    const VertexSlot& a = engine.vertex_slots[face.vertex_a];
    const VertexSlot& b = engine.vertex_slots[face.vertex_b];
    const VertexSlot& c = engine.vertex_slots[face.vertex_c];
    const int on_screen = !misses_screen(target, {a.w[slot_row], b.w[slot_row], c.w[slot_row]},
                                         {a.w[slot_column], b.w[slot_column], c.w[slot_column]});
    front[count] = static_cast<std::uint16_t>(i);
    count += static_cast<std::size_t>(static_cast<int>(faces_viewer(a, b, c)) & on_screen);
  }
  front.resize(count);
  const int lanes = engine.part_runner && target.width >= platform::parts_from_width ? engine.part_runner->lanes() : 1;
  auto draw = [&](auto mode) {
    constexpr int m = decltype(mode)::value;
    if (lanes <= 1)
      draw_front_faces<m>(engine, target, front);
    else
      draw_front_faces_in_parts<m>(engine, target, lanes);
  };
  switch (engine.render_mode) {
    case 1: draw(std::integral_constant<int, 1>{}); break;
    case 2: draw(std::integral_constant<int, 2>{}); break;
    case 3: draw(std::integral_constant<int, 3>{}); break;
    case 4: draw(std::integral_constant<int, 4>{}); break;
    case 5: draw(std::integral_constant<int, 5>{}); break;
  }
}

void render_frame(Engine& engine, FrameEnd& frame_end) {
  if (engine.render_mode < 1 || engine.render_mode > 5) return;
  if (engine.first_object < 0 || engine.last_object >= object_count) return;
  load_vertices(engine);
  transform_vertices(engine);
  compute_depth_keys(engine);
  if (engine.selection.first_face <= engine.selection.last_face)
    sort_faces(engine, engine.selection.first_face, engine.selection.last_face);
  draw_faces(engine);
  frame_end.present();
  frame_end.wait_retrace();
  frame_end.check_keys();
}

}  // namespace engine
