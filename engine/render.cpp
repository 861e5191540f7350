#include "engine/render.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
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

// The lanes a frame is drawn on: one where it is drawn on the calling thread alone.
int lanes_of(const Engine& engine) {
  return engine.part_runner && engine.geometry.width >= platform::parts_from_width ? engine.part_runner->lanes() : 1;
}

// What a frame drawn in parts does in each band of rows besides drawing its faces: first copy the
// band's rows of the background into the frame (none: the frame is left as it stands), last
// present them through the frame end (none: the frame is presented whole afterwards).
struct BandWork {
  const std::uint8_t* background = nullptr;
  FrameEnd* presenter = nullptr;
};

// Share `share` of `shares` of the range first..last, as its own first and last (empty when first > last).
std::pair<int, int> share_of(int first, int last, int share, int shares) {
  const std::int64_t count = std::max(0, last - first + 1);
  return {first + static_cast<int>(count * share / shares), first + static_cast<int>(count * (share + 1) / shares) - 1};
}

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

// A corner's screen place as one word, its row in the low half and its column in the high half:
// slot words 0 and 1 side by side in memory.
static_assert(std::endian::native == std::endian::little && slot_row == 0 && slot_column == 1,
              "a corner word is the slot's row and column as they lie in memory");
inline std::int32_t corner_word(const VertexSlot& slot) {
  std::int32_t word;
  std::memcpy(&word, slot.w.data(), sizeof word);
  return word;
}

// The facing and screen tests of four faces at once, from their corners' words: -1 in the lanes of
// the faces that face us and are not wholly off the screen, 0 in the others. The same arithmetic
// as faces_viewer and misses_screen: 16-bit differences, 32-bit products, unsigned 16-bit places.
using FaceLanes = std::int32_t __attribute__((vector_size(16)));
using UnsignedFaceLanes = std::uint32_t __attribute__((vector_size(16)));
inline FaceLanes front_lanes(const FillTarget& target, FaceLanes a, FaceLanes b, FaceLanes c) {
  // The low half's value: shifted up unsigned, so that no signed shift overflows, and back down arithmetic.
  auto low = [](FaceLanes v) {
    return __builtin_convertvector(__builtin_convertvector(v, UnsignedFaceLanes) << 16, FaceLanes) >> 16;
  };
  auto high = [](FaceLanes v) { return v >> 16; };
  const FaceLanes rows_on = ((a & 0xFFFF) < target.height) | ((b & 0xFFFF) < target.height) |
                            ((c & 0xFFFF) < target.height);
  const FaceLanes columns_on = ((high(a) & 0xFFFF) < target.width) | ((high(b) & 0xFFFF) < target.width) |
                               ((high(c) & 0xFFFF) < target.width);
  const FaceLanes dyb = low(b - a), dyc = low(c - a);
  const FaceLanes dxb = low(high(b) - high(a)), dxc = low(high(c) - high(a));
  return rows_on & columns_on & (dxc * dyb <= dxb * dyc);
}

// Lists into `front` the positions from `high` down to `low` (farthest first) whose faces face us
// and are not wholly off the screen, and returns how many; `faces` holds the records by position.
// The facing test and the fillers' own screen test go over all faces, so that the drawing needs
// no branch per face for them; four faces at a time, then the rest one by one.
std::size_t list_front_faces(const Engine& engine, const FaceRecord* faces, const FillTarget& target, int high, int low,
                             std::uint16_t* front) {
  const VertexSlot* const slots = engine.vertex_slots.data();
  FillTarget screen;  // the sizes alone, held apart from what the list's writes might reach
  screen.width = target.width, screen.height = target.height;
  std::size_t count = 0;
  int i = high;
  for (; i - 3 >= low; i -= 4) {
    const FaceRecord &f0 = faces[i], &f1 = faces[i - 1], &f2 = faces[i - 2], &f3 = faces[i - 3];
    auto corners = [&](std::uint16_t FaceRecord::*vertex) {
      return FaceLanes{corner_word(slots[f0.*vertex]), corner_word(slots[f1.*vertex]), corner_word(slots[f2.*vertex]),
                       corner_word(slots[f3.*vertex])};
    };
    const FaceLanes keep = front_lanes(screen, corners(&FaceRecord::vertex_a), corners(&FaceRecord::vertex_b),
                                       corners(&FaceRecord::vertex_c));
    for (int j = 0; j < 4; ++j) {
      front[count] = static_cast<std::uint16_t>(i - j);
      count += static_cast<std::size_t>(keep[j] & 1);
    }
  }
  for (; i >= low; --i) {
    const FaceRecord& face = faces[i];
    const VertexSlot& a = slots[face.vertex_a];
    const VertexSlot& b = slots[face.vertex_b];
    const VertexSlot& c = slots[face.vertex_c];
    const int on_screen = !misses_screen(target, {a.w[slot_row], b.w[slot_row], c.w[slot_row]},
                                         {a.w[slot_column], b.w[slot_column], c.w[slot_column]});
    front[count] = static_cast<std::uint16_t>(i);
    count += static_cast<std::size_t>(static_cast<int>(faces_viewer(a, b, c)) & on_screen);
  }
  return count;
}

}  // namespace

// A FaceDrawing as a type, so that it passes into a generic lambda as a constant.
template <int Mode, int Column>
struct DrawingOf {
  static constexpr FaceDrawing value = dispatch[Mode - 1][Column];
};

// Calls `step` with the FaceDrawing constant of render mode Mode for `face`: the mode and the
// face's style fix the corner words, the filler and its map at compile time.
template <int Mode, typename Step>
void with_face_drawing(const FaceRecord& face, Step&& step) {
  const std::uint8_t style = face.style;
  if (style == 1)
    step(DrawingOf<Mode, 0>{});
  else if (style == 3)
    step(DrawingOf<Mode, 1>{});
  else
    step(DrawingOf<Mode, 2>{});
}

// The plan of `face` as render mode Mode draws it; false when it draws nothing.
template <int Mode>
bool plan_face(const Engine& engine, const FillTarget& target, const FaceRecord& face, TrianglePlan& plan) {
  bool draws = false;
  with_face_drawing<Mode>(face, [&](auto how_constant) {
    constexpr FaceDrawing how = decltype(how_constant)::value;
    const FillVertex a = corner(engine.vertex_slots[face.vertex_a], how.pairs);
    const FillVertex b = corner(engine.vertex_slots[face.vertex_b], how.pairs);
    const FillVertex c = corner(engine.vertex_slots[face.vertex_c], how.pairs);
    draws = plan_fill_as<how.filler>(target, a, b, c, plan);
  });
  return draws;
}

// The target's rows of `face`, from its plan.
template <int Mode>
void draw_planned_face(const Engine& engine, const FillTarget& target, const FaceRecord& face,
                       const TrianglePlan& plan, const std::uint32_t* texels) {
  with_face_drawing<Mode>(face, [&](auto how_constant) {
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
  // One plan for every face: a plan that draws has all of its filler's fields written afresh, so
  // no face needs a cleared one.
  TrianglePlan plan;
  for (const std::uint16_t position : front) {
    const FaceRecord& face = engine.mesh.faces[position];
    if (plan_face<Mode>(engine, target, face, plan)) draw_planned_face<Mode>(engine, target, face, plan, texels);
  }
}

// The same on several lanes, in three runs. First the faces' positions are shared out among the
// lanes, each listing its share's front faces from the index its share starts at, and the lists
// are joined in order, the farthest share first. Then the front faces are shared out, each lane
// planning its share and binning the plans by the bands of rows they reach (the farthest faces
// mostly face away, so the positions' shares would plan very unequal numbers of faces). Last, the
// rows in bands, several to a lane, each band a part that the first free lane takes: a band walks
// its bins share by share, so it draws its faces in the frame's order and each pixel's last writer
// is the face that writes it last on one thread. A band also copies its rows of the background
// just before it draws them (so that they are in its lane's cache for the drawing) and presents
// them as soon as they are drawn, which spares the frame two runs and the waits at their ends.
template <int Mode>
void draw_front_faces_in_parts(Engine& engine, const FillTarget& target, int lanes, const BandWork& work) {
  const int first = engine.selection.first_face, last = engine.selection.last_face;
  const int positions = std::max(0, last - first + 1);
  // The lanes read the sorted records from a copy: left to read the mesh's own, they would hold
  // its lines in their caches when the next frame's sort, on this thread, moves the records.
  // The copy keeps the mesh's positions, so that the lists' positions index both alike.
  std::vector<FaceRecord>& copy = engine.drawn_faces;
  copy.resize(static_cast<std::size_t>(first + positions));
  std::copy(engine.mesh.faces.begin() + first, engine.mesh.faces.begin() + first + positions, copy.begin() + first);
  const FaceRecord* const faces = copy.data();
  std::vector<std::uint16_t>& front = engine.front_faces;
  std::vector<std::size_t>& listed = engine.share_front_counts;
  front.resize(static_cast<std::size_t>(positions));
  listed.resize(static_cast<std::size_t>(lanes));
  auto list_share = [&](int share) {
    const auto [low, high] = share_of(0, positions - 1, share, lanes);
    listed[static_cast<std::size_t>(share)] =
        list_front_faces(engine, faces, target, last - low, last - high, front.data() + low);
  };
  platform::run_parts(*engine.part_runner, lanes, list_share);
  std::size_t count = 0;
  for (int share = 0; share < lanes; ++share) {
    const std::size_t from = static_cast<std::size_t>(share_of(0, positions - 1, share, lanes).first);
    const std::size_t listed_here = listed[static_cast<std::size_t>(share)];
    if (from != count) std::copy(front.begin() + from, front.begin() + from + listed_here, front.begin() + count);
    count += listed_here;
  }
  front.resize(count);

  const int bands = lanes * platform::bands_per_lane;
  const int band_rows = (target.height + bands - 1) / bands;
  std::vector<TrianglePlan>& plans = engine.face_plans;
  std::vector<std::vector<std::uint16_t>>& bins = engine.band_bins;
  plans.resize(count);
  bins.resize(static_cast<std::size_t>(lanes) * static_cast<std::size_t>(bands));
  auto plan_share = [&](int share) {
    const auto [begin, end] = share_of(0, static_cast<int>(count) - 1, share, lanes);
    std::vector<std::uint16_t>* const share_bins = bins.data() + static_cast<std::size_t>(share) * bands;
    for (int b = 0; b < bands; ++b) share_bins[b].clear();
    for (int i = begin; i <= end; ++i) {
      TrianglePlan& plan = plans[static_cast<std::size_t>(i)];
      if (!plan_face<Mode>(engine, target, faces[front[static_cast<std::size_t>(i)]], plan)) continue;
      // The rows it draws on the screen; the draw itself leaves the others out.
      const int top = std::max(0, plan.first_row), bottom = std::min(target.height - 1, plan.last_row);
      if (top > bottom) continue;
      for (int b = top / band_rows; b <= bottom / band_rows; ++b) share_bins[b].push_back(static_cast<std::uint16_t>(i));
    }
  };
  platform::run_parts(*engine.part_runner, lanes, plan_share);

  const std::uint32_t* const texels = bump_texels_of(engine);
  auto draw_band = [&](int band) {
    FillTarget rows = target;
    rows.first_row = band * band_rows;
    rows.end_row = rows.first_row + band_rows;
    // The rows on the screen: the last bands may reach past its bottom, or lie wholly below it.
    const int end_row = std::min<int>(rows.end_row, target.height);
    if (rows.first_row >= end_row) return;
    if (work.background) {
      const std::size_t begin = static_cast<std::size_t>(rows.first_row) * target.width;
      std::memcpy(target.pixels + begin, work.background + begin,
                  static_cast<std::size_t>(end_row - rows.first_row) * target.width);
    }
    for (int share = 0; share < lanes; ++share)
      for (const std::uint16_t i : bins[static_cast<std::size_t>(share) * bands + band])
        draw_planned_face<Mode>(engine, rows, faces[front[i]], plans[i], texels);
    if (work.presenter) work.presenter->present_rows(rows.first_row, end_row);
  };
  platform::run_parts(*engine.part_runner, bands, draw_band);
}

namespace {

// draw_faces on `lanes` lanes, a frame in parts doing `work` in its bands.
void draw_faces_on(Engine& engine, int lanes, const BandWork& work) {
  const FillTarget target = engine.fill_target();
  auto draw = [&](auto mode) {
    constexpr int m = decltype(mode)::value;
    if (lanes > 1) {
      draw_front_faces_in_parts<m>(engine, target, lanes, work);
      return;
    }
    auto& front = engine.front_faces;
    front.resize(static_cast<std::size_t>(std::max(0, engine.selection.last_face - engine.selection.first_face + 1)));
    front.resize(list_front_faces(engine, engine.mesh.faces.data(), target, engine.selection.last_face,
                                  engine.selection.first_face, front.data()));
    draw_front_faces<m>(engine, target, front);
  };
  switch (engine.render_mode) {
    case 1: draw(std::integral_constant<int, 1>{}); break;
    case 2: draw(std::integral_constant<int, 2>{}); break;
    case 3: draw(std::integral_constant<int, 3>{}); break;
    case 4: draw(std::integral_constant<int, 4>{}); break;
    case 5: draw(std::integral_constant<int, 5>{}); break;
  }
}

}  // namespace

void draw_faces(Engine& engine) { draw_faces_on(engine, lanes_of(engine), {}); }

// The vertices on the frame's lanes, in ranges, each lane turning its range's objects itself.
void transform_in_parts(Engine& engine, int lanes) {
  const Selection& selection = engine.selection;
  auto vertex_share = [&](int share) {
    const auto [first, last] = share_of(selection.first_vertex, selection.last_vertex, share, lanes);
    load_and_transform_vertices(engine, first, last);
  };
  platform::run_parts(*engine.part_runner, lanes, vertex_share);
}

void render_frame(Engine& engine, FrameEnd& frame_end, const std::uint8_t* background) {
  const int lanes = lanes_of(engine);
  const bool draws = engine.render_mode >= 1 && engine.render_mode <= 5 && engine.first_object >= 0 &&
                     engine.last_object < object_count;
  // A frame drawn in parts copies its background band by band as it draws (draw_front_faces_in_parts).
  if (background && (lanes == 1 || !draws)) {
    const std::size_t bytes = static_cast<std::size_t>(engine.geometry.width) * engine.geometry.height;
    if (lanes > 1)
      platform::copy_in_parts(*engine.part_runner, engine.frame_buffer, background, bytes);
    else
      std::memcpy(engine.frame_buffer, background, bytes);
  }
  if (!draws) return;
  if (!loads_in_one_pass(engine)) {
    load_vertices(engine);
    transform_vertices(engine);
  } else if (lanes > 1) {
    transform_in_parts(engine, lanes);
  } else {
    load_and_transform_vertices(engine, engine.selection.first_vertex, engine.selection.last_vertex);
  }
  // The keys stay on this thread, even where the vertices were turned on several lanes: the sort
  // that follows moves them in place, and keys written by the other lanes would reach it from
  // their caches line by line (measured: the sort then takes longer than the keys take here).
  compute_depth_keys(engine);
  if (engine.selection.first_face <= engine.selection.last_face)
    sort_faces(engine, engine.selection.first_face, engine.selection.last_face);
  BandWork work;
  if (lanes > 1) {
    work.background = background;
    if (frame_end.presents_in_rows()) work.presenter = &frame_end;
  }
  draw_faces_on(engine, lanes, work);
  if (work.presenter)
    frame_end.finish_present();
  else
    frame_end.present();
  frame_end.wait_retrace();
  frame_end.check_keys();
}

}  // namespace engine
