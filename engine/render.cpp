#include "engine/render.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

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

enum class Filler { gouraud, textured, lit_textured, bump_textured };
enum class Slot { texture, second_texture, third_texture };
// What each draw loop puts into a corner's two pairs, as slot word indices (-1: not used).
struct PairWords {
  int first_u, first_v, second_u, second_v;
};
struct FaceDrawing {
  Filler filler;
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
    {{Filler::gouraud, Slot::texture, shade_pair},
     {Filler::gouraud, Slot::texture, shade_pair},
     {Filler::gouraud, Slot::texture, shade_pair}},
    {{Filler::textured, Slot::texture, env_pair},
     {Filler::textured, Slot::second_texture, env_pair},
     {Filler::textured, Slot::second_texture, env_pair}},
    {{Filler::textured, Slot::texture, texture_pair_mode3},
     {Filler::textured, Slot::texture, texture_pair_mode3},
     {Filler::textured, Slot::texture, texture_pair_mode3}},
    {{Filler::lit_textured, Slot::texture, env_then_texture},
     {Filler::textured, Slot::second_texture, env_pair},
     {Filler::lit_textured, Slot::third_texture, env_then_texture}},
    {{Filler::bump_textured, Slot::texture, texture_then_env},
     {Filler::bump_textured, Slot::texture, texture_then_env},
     {Filler::bump_textured, Slot::texture, texture_then_env}},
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

// Draws the faces listed in `front` (positions, farthest first) the way render mode `Mode` draws
// them: the mode is a constant here, so each style's corner words and filler are fixed at compile
// time.
template <int Mode>
void draw_front_faces(const Engine& engine, const FillTarget& target, const std::vector<std::uint16_t>& front) {
  const MapSlots& slots = engine.maps;
  // The packed texels, when they were made from this frame's texture and bump maps.
  const std::uint32_t* const texels = engine.bump_texels.stand_for(slots) ? engine.bump_texels.words.data() : nullptr;
  for (const std::uint16_t position : front) {
    const FaceRecord& face = engine.mesh.faces[position];
    const VertexSlot& a = engine.vertex_slots[face.vertex_a];
    const VertexSlot& b = engine.vertex_slots[face.vertex_b];
    const VertexSlot& c = engine.vertex_slots[face.vertex_c];
    auto draw = [&](auto column) {
      constexpr FaceDrawing how = dispatch[Mode - 1][decltype(column)::value];
      const FillVertex fa = corner(a, how.pairs), fb = corner(b, how.pairs), fc = corner(c, how.pairs);
      const std::uint8_t* map = how.map == Slot::texture          ? slots.texture
                                : how.map == Slot::second_texture ? slots.second_texture
                                                                  : slots.third_texture;
      if constexpr (how.filler == Filler::gouraud)
        fill_gouraud(target, fa, fb, fc);
      else if constexpr (how.filler == Filler::textured)
        fill_textured(target, map, fa, fb, fc);
      else if constexpr (how.filler == Filler::lit_textured)
        fill_lit_textured(target, {map, slots.light_map, nullptr, nullptr}, fa, fb, fc);
      else {
        static_assert(how.map == Slot::texture, "the packed texels hold texture's bytes");
        if (texels)
          fill_bump_texels(target, texels, slots.light_map, fa, fb, fc);
        else
          fill_bump_textured(target, {map, slots.light_map, slots.bump_column_map, slots.bump_row_map}, fa, fb, fc);
      }
    };
    if (face.style == 1)
      draw(std::integral_constant<int, 0>{});
    else if (face.style == 3)
      draw(std::integral_constant<int, 1>{});
    else
      draw(std::integral_constant<int, 2>{});
  }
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
  auto draw_rows = [&engine, &front](const FillTarget& rows) {
    switch (engine.render_mode) {
      case 1: draw_front_faces<1>(engine, rows, front); break;
      case 2: draw_front_faces<2>(engine, rows, front); break;
      case 3: draw_front_faces<3>(engine, rows, front); break;
      case 4: draw_front_faces<4>(engine, rows, front); break;
      case 5: draw_front_faces<5>(engine, rows, front); break;
    }
  };
  // On several lanes each part takes every front face in the same order and writes only its own
  // rows, so each pixel's last writer is the face that writes it last on one thread.
  const int parts = engine.part_runner && target.width >= platform::parts_from_width ? engine.part_runner->lanes() : 1;
  if (parts <= 1) {
    draw_rows(target);
    return;
  }
  auto draw_part = [&](int part) {
    FillTarget rows = target;
    rows.part = part;
    rows.parts = parts;
    draw_rows(rows);
  };
  platform::run_parts(*engine.part_runner, parts, draw_part);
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
