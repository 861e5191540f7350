#include <algorithm>

#include "engine/fixed.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Signed 32-bit product shifted right by 15, arithmetic.
constexpr std::int32_t mul15(std::int32_t a, std::int32_t b) { return mul32(a, b) >> 15; }

}  // namespace

Rotation build_rotation(const CosTable& table, const ObjectPose& pose) {
  const std::int32_t ca = cos_of(table, pose.angle_x), sa = sin_of(table, pose.angle_x);
  const std::int32_t cb = cos_of(table, pose.angle_y), sb = sin_of(table, pose.angle_y);
  const std::int32_t cc = cos_of(table, pose.angle_z), sc = sin_of(table, pose.angle_z);
  Rotation r;
  auto& m = r.m;
  // The negations come before the products and shifts, which changes the rounding.
  m[0][0] = mul15(cc, cb);
  std::int32_t t = mul15(cc, sb);
  m[0][1] = add32(mul15(t, sa), mul15(neg32(sc), ca));
  m[0][2] = add32(mul15(t, ca), mul15(sc, sa));
  m[1][0] = mul15(sc, cb);
  t = mul15(sc, sb);
  m[1][1] = add32(mul15(cc, ca), mul15(t, sa));
  m[1][2] = add32(mul15(t, ca), mul15(neg32(cc), sa));
  m[2][0] = neg32(sb);
  m[2][1] = mul15(cb, sa);
  m[2][2] = mul15(cb, ca);
  for (int row = 0; row < 3; ++row) r.pair[row] = mul15(m[row][0], m[row][1]);
  return r;
}

std::int32_t rotate_row(const Rotation& rotation, int r, std::int32_t a, std::int32_t b, std::int32_t c) {
  const auto& m = rotation.m[r];
  const std::int32_t paired = mul15(add32(b, m[0]), add32(a, m[1]));
  return sub32(add32(paired, mul15(m[2], c)), add32(mul15(a, b), rotation.pair[r]));
}

ScreenPoint project(const PublishedGeometry& geometry, std::int32_t view_distance, std::int32_t x, std::int32_t y,
                    std::int16_t depth) {
  const std::int32_t d = add32(depth >> 1, view_distance);
  std::int16_t column = wrap16(d != 0 ? div32(x, d) : x);
  std::int16_t row = wrap16(d != 0 ? div32(y, d) : y);
  if (!geometry.vga_mode_active) {
    // 8.8 stretch from the virtual 320x200 screen, the product wrapping in 32 bits.
    auto stretch = [](std::int16_t v, std::uint32_t scale) {
      return wrap16((static_cast<std::uint32_t>(v) * 256u * scale) >> 16);
    };
    row = stretch(row, geometry.scale_y);
    column = stretch(column, geometry.scale_x);
  }
  return {add16(row, geometry.centre_y), add16(column, geometry.centre_x)};
}

namespace {

// turn_normal with the table of roots at hand: the vertex loop keeps the body inline and looks the
// table up once.
inline __attribute__((always_inline)) TurnedNormal turn_normal_with(const Rotation& rotation, const Vector3& normal,
                                                                    const std::uint8_t* roots) {
  const std::int16_t r1 = wrap16(rotate_row(rotation, 0, normal.x, normal.y, normal.z));
  const std::int16_t r2 = wrap16(rotate_row(rotation, 1, normal.x, normal.y, normal.z));
  const std::int16_t r3 = wrap16(neg32(wrap16(rotate_row(rotation, 2, normal.x, normal.y, normal.z))));
  TurnedNormal n{static_cast<std::int16_t>(r1 >> 7), static_cast<std::int16_t>(r2 >> 7),
                 static_cast<std::int16_t>(r3 >> 7), 0};
  // Squares and sum in unsigned 16 bits; shipped normals stay below 62000.
  const std::uint16_t squared = static_cast<std::uint16_t>(n.n1 * n.n1 + n.n2 * n.n2 + n.n3 * n.n3);
  n.length = roots[squared];
  return n;
}

// What a mode takes from a vertex's normal once the vertex is on the screen: nothing (mode 3), the
// turned normal and its shade (mode 1), or its environment coordinates (every other mode).
enum class NormalUse { none, shade, environment };

constexpr NormalUse normal_use_of(int mode) {
  return mode == 3 ? NormalUse::none : mode == 1 ? NormalUse::shade : NormalUse::environment;
}

// One vertex turned into its slot w: offset, rotated and projected from model position p, then its
// normal turned as Use says. Neither may lie in w, which is written as they are read.
template <NormalUse Use>
inline __attribute__((always_inline)) void turn_into_slot(const Engine& engine, const Rotation& rotation,
                                                          const ObjectPose& pose, const std::uint8_t* roots,
                                                          const Vector3& p, const Vector3& normal,
                                                          std::array<std::int16_t, 8>& w) {
  const std::int32_t px = std::int32_t{p.x} + pose.offset_x, py = std::int32_t{p.y} + pose.offset_y,
                     pz = std::int32_t{p.z} + pose.offset_z;
  const std::int32_t x = rotate_row(rotation, 0, px, py, pz);
  const std::int32_t y = rotate_row(rotation, 1, px, py, pz);
  const std::int16_t depth = wrap16(neg32(rotate_row(rotation, 2, px, py, pz)) >> 7);
  const ScreenPoint screen = project(engine.geometry, engine.view_distance, x, y, depth);
  w[slot_row] = screen.row, w[slot_column] = screen.column, w[slot_depth] = depth;
  if constexpr (Use == NormalUse::none) return;
  const TurnedNormal n = turn_normal_with(rotation, normal, roots);
  w[slot_normal_z] = n.n3;
  if constexpr (Use == NormalUse::shade) {
    w[3] = n.n1, w[4] = n.n2;
    w[slot_shade] = shade_of(n);
  } else {
    w[slot_env_u] = environment_coordinate(n.n1, n.length);
    w[slot_env_v] = environment_coordinate(n.n2, n.length);
  }
}

}  // namespace

TurnedNormal turn_normal(const Rotation& rotation, const Vector3& normal) {
  return turn_normal_with(rotation, normal, isqrt16_table());
}

std::int16_t shade_of(const TurnedNormal& normal) {
  const std::int16_t dot = wrap16(normal.n1 * 2 + normal.n2 * 2 - normal.n3);
  const std::int16_t scale = wrap16(normal.length * 3);
  // A zero normal has no direction to light: it gets the side-on shade.
  return add16(div32_or_zero(dot * 64, scale), 66);
}

std::int16_t environment_coordinate(std::int16_t n, std::int16_t length) {
  return add16(div32_or_zero(n * 256, length), 256);
}

void load_vertices(Engine& engine) {
  const Mesh& mesh = engine.mesh;
  const int mode = engine.render_mode;
  for (int v = engine.selection.first_vertex; v <= engine.selection.last_vertex; ++v) {
    auto& w = engine.vertex_slots[v].w;
    const Vector3& p = mesh.positions[v];
    w[0] = p.x, w[1] = p.y, w[2] = p.z;
    const TextureCoord& t = mesh.texture_coords[v];
    if (mode == 3) {
      w[3] = t.u, w[4] = t.v;
      continue;
    }
    const Vector3& n = mesh.normals[v];
    w[3] = n.x, w[4] = n.y, w[5] = n.z;
    if (mode == 4 || mode == 5) w[6] = t.u, w[7] = t.v;
  }
}

namespace {

// transform_vertices for one object, its slots holding their loaded model data.
template <NormalUse Use>
void transform_object(Engine& engine, const ObjectPose& pose, IndexRange range, const std::uint8_t* roots) {
  const Rotation rotation = build_rotation(engine.cos_table, pose);
  for (int v = range.first; v <= range.last; ++v) {
    auto& w = engine.vertex_slots[v].w;
    const Vector3 position{w[0], w[1], w[2]}, normal{w[3], w[4], w[5]};
    turn_into_slot<Use>(engine, rotation, pose, roots, position, normal, w);
  }
}

}  // namespace

void transform_vertices(Engine& engine) {
  const std::uint8_t* const roots = isqrt16_table();
  for (int k = engine.first_object; k <= engine.last_object; ++k) {
    const ObjectPose& pose = engine.poses[k];
    const IndexRange range = engine.mesh.vertex_ranges[k];
    switch (normal_use_of(engine.render_mode)) {
      case NormalUse::none: transform_object<NormalUse::none>(engine, pose, range, roots); break;
      case NormalUse::shade: transform_object<NormalUse::shade>(engine, pose, range, roots); break;
      case NormalUse::environment: transform_object<NormalUse::environment>(engine, pose, range, roots); break;
    }
  }
}

namespace {

// load_vertices then transform_vertices for vertices first..last of one object, in one pass that
// reads the model data and writes each slot once: the words each mode leaves alone stay as the two
// passes leave them.
template <int Mode>
void load_and_transform_range(Engine& engine, const Rotation& rotation, const ObjectPose& pose, int first, int last) {
  const Mesh& mesh = engine.mesh;
  const std::uint8_t* const roots = isqrt16_table();
  for (int v = first; v <= last; ++v) {
    auto& w = engine.vertex_slots[v].w;
    turn_into_slot<normal_use_of(Mode)>(engine, rotation, pose, roots, mesh.positions[v], mesh.normals[v], w);
    const TextureCoord& t = mesh.texture_coords[v];
    if constexpr (Mode == 3) w[3] = t.u, w[4] = t.v;
    if constexpr (Mode == 4 || Mode == 5) w[6] = t.u, w[7] = t.v;
  }
}

}  // namespace

bool loads_in_one_pass(const Engine& engine) {
  if (engine.render_mode < 1 || engine.render_mode > 5) return false;
  if (engine.first_object < 0 || engine.last_object >= object_count || engine.first_object > engine.last_object)
    return false;
  // The selection must be exactly the objects' vertices, object after object, for the one pass to
  // load what load_vertices loads and turn what transform_vertices turns.
  const auto& ranges = engine.mesh.vertex_ranges;
  int next = engine.selection.first_vertex;
  for (int k = engine.first_object; k <= engine.last_object; ++k) {
    if (ranges[k].first != next || ranges[k].last < ranges[k].first - 1) return false;
    next = ranges[k].last + 1;
  }
  return next == engine.selection.last_vertex + 1;
}

void load_and_transform_vertices(Engine& engine, int first, int last) {
  for (int k = engine.first_object; k <= engine.last_object; ++k) {
    const IndexRange range = engine.mesh.vertex_ranges[k];
    const int begin = std::max<int>(first, range.first), end = std::min<int>(last, range.last);
    if (begin > end) continue;
    const ObjectPose& pose = engine.poses[k];
    const Rotation rotation = build_rotation(engine.cos_table, pose);
    switch (engine.render_mode) {
      case 1: load_and_transform_range<1>(engine, rotation, pose, begin, end); break;
      case 2: load_and_transform_range<2>(engine, rotation, pose, begin, end); break;
      case 3: load_and_transform_range<3>(engine, rotation, pose, begin, end); break;
      case 4: load_and_transform_range<4>(engine, rotation, pose, begin, end); break;
      case 5: load_and_transform_range<5>(engine, rotation, pose, begin, end); break;
    }
  }
}

}  // namespace engine
