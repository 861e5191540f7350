// All of the 3D engine's state in one plain struct: the store and its per-object settings, the
// per-frame work arrays, the map slots and the screen it draws on. Scenes set fields and call the
// operations; tests build a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/fillers.h"
#include "engine/geometry.h"
#include "engine/math_tables.h"
#include "engine/mesh.h"
#include "platform/part_runner.h"

namespace engine {

// Offsets are added to the model position before rotating; the rotation turns about x, then y, then z.
struct ObjectPose {
  std::int16_t offset_x = 0, offset_y = 0, offset_z = 0;
  std::uint16_t angle_x = 0, angle_y = 0, angle_z = 0;  // 1024 to the turn
};

// Eight words per vertex, filled by the loader and overwritten in place by the transform.
// Word meanings by index (loaded -> transformed):
//   0: x -> screen row       1: y -> screen column        2: z -> depth (larger is farther)
//   3: nx or u (mode 3) -> environment u 0..512 (modes 2, 4, 5) / rotated nx (mode 1) / texture u
//   4: ny or v (mode 3) -> environment v 0..512 / rotated ny (mode 1) / texture v
//   5: nz -> rotated nz      6: texture u (modes 4, 5) / shade 2..130 (mode 1)   7: texture v
struct VertexSlot {
  std::array<std::int16_t, 8> w{};
};
inline constexpr int slot_row = 0, slot_column = 1, slot_depth = 2, slot_env_u = 3, slot_env_v = 4,
                     slot_normal_z = 5, slot_shade = 6, slot_texture_u = 6, slot_texture_v = 7;

// The selected objects' vertex and face ranges, both ends inclusive.
struct Selection {
  int first_vertex = 0, last_vertex = -1;
  int first_face = 0, last_face = -1;
};

// Addresses of 512x512 maps the fillers sample.
struct MapSlots {
  std::uint8_t* texture = nullptr;
  std::uint8_t* light_map = nullptr;        // radial_light_map at start
  std::uint8_t* second_texture = nullptr;   // radial_light_map_high at start
  std::uint8_t* third_texture = nullptr;
  std::uint8_t* spare_light_map = nullptr;  // exchanged with light_map by the scenes
  std::uint8_t* bump_column_map = nullptr;  // offsets 0..120, made by build_bump_maps
  std::uint8_t* bump_row_map = nullptr;
};

// The bump filler's texture and bump maps packed into one word per texel (bump_texel), with the
// addresses they were read from: the words stand for the maps only while the slots still hold
// those addresses and nobody has written into the maps since. Host memory, not the machine's
// arena, so the arena's blocks and the free memory it shows stay as they are.
struct BumpTexels {
  std::vector<std::uint32_t> words;  // map_bytes of them, or none
  const std::uint8_t* texture = nullptr;
  const std::uint8_t* bump_column_map = nullptr;
  const std::uint8_t* bump_row_map = nullptr;

  bool stand_for(const MapSlots& slots) const {
    return !words.empty() && slots.texture == texture && slots.bump_column_map == bump_column_map &&
           slots.bump_row_map == bump_row_map;
  }
};

// The geometry of one of the five resolutions (1 to 5; 320x200 for anything else), as the display
// publishes it; for tests and benchmarks that run without the display.
PublishedGeometry geometry_for_choice(int choice);

// Room for the face records of object 7, the largest range the scenes save.
inline constexpr std::size_t face_save_capacity = 914;

// A part of the depth sort still to be sorted: positions lo..hi, and whether their keys are
// already in order (the sort then finds its way through them without comparing every key).
struct SortPart {
  int lo, hi;
  bool in_order;
};

struct Engine {
  explicit Engine(Mesh store = built_in_mesh());

  CosTable cos_table;  // scale about 32263, 1024 to the turn
  Mesh mesh;

  std::array<ObjectPose, object_count> poses{};
  std::array<std::uint8_t, object_count> face_style{};  // 1, 2 or 3
  int first_object = 0, last_object = 0;
  Selection selection;

  std::uint16_t render_mode = 0;  // 1..5; anything else draws nothing
  std::int32_t view_distance = 0;  // mesh units; the projection divides by depth / 2 + view_distance
  MapSlots maps;
  BumpTexels bump_texels;  // render mode 5 draws with them when they stand for maps

  PublishedGeometry geometry;
  std::uint8_t* frame_buffer = nullptr;  // geometry.width x geometry.height
  // Draws frames of platform::parts_from_width and wider in rows shared among its lanes; none
  // (or one lane) draws on the calling thread alone. The bytes are the same either way.
  platform::PartRunner* part_runner = nullptr;

  // Per-frame work arrays, by global vertex index and by face position.
  std::vector<VertexSlot> vertex_slots;
  std::vector<std::int16_t> depth_keys;

  std::array<FaceRecord, face_save_capacity> face_save_area{};
  std::vector<std::pair<int, int>> sort_stack;  // kept to spare an allocation per frame
  std::vector<SortPart> sort_parts;               // sort_faces' own stack, kept likewise
  std::vector<std::uint64_t> sort_marks;          // its key marks, kept likewise
  std::vector<std::uint16_t> front_faces;        // this frame's faces to draw: facing us, not wholly off screen
  std::vector<TrianglePlan> face_plans;          // theirs, when the frame is drawn in parts
  // Then also: the selection's records as sorted, by position, for the lanes to read; how many
  // front faces each lane listed; and per lane's share of the faces and per band of rows, the
  // indices into front_faces and face_plans of the share's faces that draw in the band, farthest first.
  std::vector<FaceRecord> drawn_faces;
  std::vector<std::size_t> share_front_counts;
  std::vector<std::vector<std::uint16_t>> band_bins;

  // The right bound follows from the width, so spans stay in their rows whatever was published.
  FillTarget fill_target() const {
    return {frame_buffer, geometry.width, geometry.height, (geometry.width - 1) * 65536};
  }
};

// Packs the texture and bump maps in the slots into bump_texels, or empties it when a slot is
// unset. Whoever fills or rewrites those maps calls it again (build_bump_maps does).
void build_bump_texels(Engine& engine);
// Derives the selection's ranges from first_object and last_object.
void select_objects(Engine& engine);
// Gives every face of object k the style face_style[k].
void apply_face_style(Engine& engine, int k);
// Divides object k's positions by n (truncating toward zero); mirror negates x and z afterwards
// (a half turn about y). Lasts for the rest of the run.
void scale_object(Engine& engine, int k, std::int16_t n, bool mirror);
// Copy the face records of objects first..last into face_save_area and back into the same
// positions. A range larger than the area is refused (false) and nothing is copied.
bool save_object_faces(Engine& engine, int first, int last);
bool restore_object_faces(Engine& engine, int first, int last);

}  // namespace engine
