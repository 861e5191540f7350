// The geometry store: 17 objects as slices of parallel arrays (positions, texture coordinates,
// normals by global vertex index; face records by face position), and its stored byte layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

inline constexpr int object_count = 17;

// The stored store's fixed counts and size (little-endian blocks, in this order: vertex ranges,
// face ranges, positions, faces, texture coordinates, normals).
inline constexpr std::size_t stored_vertex_count = 4924;
inline constexpr std::size_t stored_face_count = 9572;
inline constexpr std::size_t stored_mesh_size =
    2 * object_count * 4 + stored_vertex_count * 6 + stored_face_count * 8 + stored_vertex_count * 4 +
    stored_vertex_count * 6;

// Global indices, both ends inclusive; an empty range has last = first - 1.
struct IndexRange {
  std::int16_t first = 0;
  std::int16_t last = -1;
};

// One object's slices of the store.
struct Object3D {
  IndexRange vertices;
  IndexRange faces;
};

struct Vector3 {
  std::int16_t x = 0, y = 0, z = 0;
};

struct TextureCoord {
  std::int16_t u = 0, v = 0;  // texels, 0..512 on textured objects
};

// Vertices are global indices. The front is the side from which a, b, c run clockwise on screen.
struct FaceRecord {
  std::uint16_t vertex_a = 0, vertex_b = 0, vertex_c = 0;
  std::uint16_t style = 1;  // 1, 2 or 3: which maps a face uses in render modes 2 and 4
  friend bool operator==(const FaceRecord&, const FaceRecord&) = default;
};

struct Mesh {
  std::array<IndexRange, object_count> vertex_ranges{};
  std::array<IndexRange, object_count> face_ranges{};
  std::vector<Vector3> positions;
  std::vector<FaceRecord> faces;
  std::vector<TextureCoord> texture_coords;
  std::vector<Vector3> normals;  // length about 32700

  Object3D object(int k) const { return {vertex_ranges[k], face_ranges[k]}; }
};

// The store from its stored layout, or nothing when the bytes are not a whole, consistent store:
// the wrong size, a range outside the arrays, or a face naming a vertex that does not exist.
std::optional<Mesh> parse_stored_mesh(const std::uint8_t* bytes, std::size_t size);
// The stored layout of a store with the stored counts.
std::vector<std::uint8_t> stored_layout(const Mesh& mesh);
// The store compiled into the program; empty (no vertices, no faces) while the build carries none.
Mesh built_in_mesh();

}  // namespace engine
