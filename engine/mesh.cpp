/*
 * Turns the stored byte block into a Mesh and back. parse_stored_mesh walks one pointer through
 * the blocks and checks the indices once everything is read; stored_layout writes the same order,
 * so the two must change together. built_in_mesh parses the compiled-in bytes.
 */
#include "engine/mesh.h"

#include "engine/mesh_data.h"
#include "platform/integer.h"

namespace engine {

namespace {

using platform::load_s16;
using platform::load_u16;
using platform::store_u16;

// An empty range passes with any first that is not negative, even one past count: 5..4 is
// accepted, 5..3 refused. The subtraction is done in int, so a first of -32768 does not wrap.
bool range_fits(IndexRange r, std::size_t count) {
  if (r.last < r.first - 1) return false;
  return r.first >= 0 && (r.last < r.first || static_cast<std::size_t>(r.last) < count);
}

}  // namespace

std::optional<Mesh> parse_stored_mesh(const std::uint8_t* bytes, std::size_t size) {
  // The exact size keeps every load below inside the buffer; p is not tested again.
  if (bytes == nullptr || size != stored_mesh_size) return std::nullopt;
  Mesh mesh;
  const std::uint8_t* p = bytes;
  for (auto* ranges : {&mesh.vertex_ranges, &mesh.face_ranges}) {
    for (IndexRange& r : *ranges) {
      r = {load_s16(p), load_s16(p + 2)};
      p += 4;
    }
  }
  mesh.positions.resize(stored_vertex_count);
  for (Vector3& v : mesh.positions) {
    v = {load_s16(p), load_s16(p + 2), load_s16(p + 4)};
    p += 6;
  }
  mesh.faces.resize(stored_face_count);
  for (FaceRecord& f : mesh.faces) {
    f = {load_u16(p), load_u16(p + 2), load_u16(p + 4), load_u16(p + 6)};
    p += 8;
  }
  mesh.texture_coords.resize(stored_vertex_count);
  for (TextureCoord& t : mesh.texture_coords) {
    t = {load_s16(p), load_s16(p + 2)};
    p += 4;
  }
  mesh.normals.resize(stored_vertex_count);
  for (Vector3& n : mesh.normals) {
    n = {load_s16(p), load_s16(p + 2), load_s16(p + 4)};
    p += 6;
  }
  for (int k = 0; k < object_count; ++k) {
    if (!range_fits(mesh.vertex_ranges[k], stored_vertex_count) || !range_fits(mesh.face_ranges[k], stored_face_count))
      return std::nullopt;
  }
  // Positions, texture coordinates and normals have the same length, so one test covers a corner's
  // lookup in all three.
  for (const FaceRecord& f : mesh.faces) {
    if (f.vertex_a >= stored_vertex_count || f.vertex_b >= stored_vertex_count || f.vertex_c >= stored_vertex_count)
      return std::nullopt;
  }
  return mesh;
}

std::vector<std::uint8_t> stored_layout(const Mesh& mesh) {
  std::vector<std::uint8_t> out;
  out.reserve(stored_mesh_size);
  // Serves signed and unsigned fields alike: the cast keeps the low 16 bits, so -1 is stored as
  // 0xFFFF and load_s16 gives -1 again.
  auto put = [&out](std::int32_t word) {
    out.push_back(0);
    out.push_back(0);
    store_u16(&out[out.size() - 2], static_cast<std::uint16_t>(word));
  };
  for (const auto* ranges : {&mesh.vertex_ranges, &mesh.face_ranges}) {
    for (IndexRange r : *ranges) {
      put(r.first);
      put(r.last);
    }
  }
  for (const Vector3& v : mesh.positions) put(v.x), put(v.y), put(v.z);
  for (const FaceRecord& f : mesh.faces) put(f.vertex_a), put(f.vertex_b), put(f.vertex_c), put(f.style);
  for (const TextureCoord& t : mesh.texture_coords) put(t.u), put(t.v);
  for (const Vector3& n : mesh.normals) put(n.x), put(n.y), put(n.z);
  return out;
}

Mesh built_in_mesh() {
  if (auto mesh = parse_stored_mesh(stored_mesh, stored_mesh_bytes)) return *std::move(mesh);
  return Mesh{};
}

}  // namespace engine
