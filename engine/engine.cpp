#include "engine/engine.h"

#include <algorithm>

#include "engine/fixed.h"

namespace engine {

PublishedGeometry geometry_for_choice(int choice) {
  struct Mode {
    std::uint16_t width, height;
    std::uint32_t scale_x, scale_y;
  };
  static constexpr Mode modes[] = {
      {320, 200, 0x100, 0x100}, {640, 480, 512, 614}, {800, 600, 639, 768}, {1024, 768, 819, 982}, {1280, 1024, 1024, 1310}};
  const int index = (choice >= 1 && choice <= 5) ? choice - 1 : 0;
  const Mode& m = modes[index];
  PublishedGeometry g;
  g.width = m.width;
  g.height = m.height;
  g.right_bound = (m.width - 1) << 16;
  g.centre_x = static_cast<std::int16_t>(m.width / 2);
  g.centre_y = static_cast<std::int16_t>(m.height / 2);
  g.scale_x = m.scale_x;
  g.scale_y = m.scale_y;
  g.vga_mode_active = index == 0;
  return g;
}

Engine::Engine(Mesh store)
    : cos_table(build_cos_table()),
      mesh(std::move(store)),
      vertex_slots(mesh.positions.size()),
      depth_keys(mesh.faces.size()) {
  face_style.fill(1);
}

namespace {

bool is_object(int k) { return k >= 0 && k < object_count; }

// Face positions first..last of objects first_object..last_object, or false when the range is not
// a range of objects or does not lie inside the face array.
bool face_span(const Engine& engine, int first_object, int last_object, int& first, int& last) {
  if (!is_object(first_object) || !is_object(last_object) || first_object > last_object) return false;
  first = engine.mesh.face_ranges[first_object].first;
  last = engine.mesh.face_ranges[last_object].last;
  return first >= 0 && last < static_cast<int>(engine.mesh.faces.size()) && last - first + 1 >= 0;
}

}  // namespace

void build_bump_texels(Engine& engine) {
  const MapSlots& slots = engine.maps;
  BumpTexels& packed = engine.bump_texels;
  packed.texture = slots.texture;
  packed.bump_column_map = slots.bump_column_map;
  packed.bump_row_map = slots.bump_row_map;
  if (!slots.texture || !slots.bump_column_map || !slots.bump_row_map) {
    packed.words.clear();
    return;
  }
  packed.words = pack_bump_texels(slots.texture, slots.bump_column_map, slots.bump_row_map);
}

void select_objects(Engine& engine) {
  if (!is_object(engine.first_object) || !is_object(engine.last_object)) return;
  const Mesh& mesh = engine.mesh;
  engine.selection = {mesh.vertex_ranges[engine.first_object].first, mesh.vertex_ranges[engine.last_object].last,
                      mesh.face_ranges[engine.first_object].first, mesh.face_ranges[engine.last_object].last};
}

void apply_face_style(Engine& engine, int k) {
  if (!is_object(k)) return;
  const IndexRange range = engine.mesh.face_ranges[k];
  for (int i = range.first; i <= range.last; ++i) engine.mesh.faces[i].style = engine.face_style[k];
}

void scale_object(Engine& engine, int k, std::int16_t n, bool mirror) {
  // A divisor of 0 would fault; the scenes never pass one, and the object is then left as it is.
  if (!is_object(k) || n == 0) return;
  const IndexRange range = engine.mesh.vertex_ranges[k];
  auto divide = [n](std::int16_t v) { return wrap16(v / n); };  // 16-bit: -32768 / -1 wraps
  for (int i = range.first; i <= range.last; ++i) {
    Vector3& p = engine.mesh.positions[i];
    p = {divide(p.x), divide(p.y), divide(p.z)};
    if (mirror) p = {wrap16(-p.x), p.y, wrap16(-p.z)};
  }
}

bool save_object_faces(Engine& engine, int first, int last) {
  int begin = 0, end = 0;
  if (!face_span(engine, first, last, begin, end)) return false;
  if (static_cast<std::size_t>(end - begin + 1) > face_save_capacity) return false;
  std::copy(engine.mesh.faces.begin() + begin, engine.mesh.faces.begin() + end + 1, engine.face_save_area.begin());
  return true;
}

bool restore_object_faces(Engine& engine, int first, int last) {
  int begin = 0, end = 0;
  if (!face_span(engine, first, last, begin, end)) return false;
  if (static_cast<std::size_t>(end - begin + 1) > face_save_capacity) return false;
  std::copy(engine.face_save_area.begin(), engine.face_save_area.begin() + (end - begin + 1),
            engine.mesh.faces.begin() + begin);
  return true;
}

}  // namespace engine
