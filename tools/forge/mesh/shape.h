// The working form of one object while it is generated: positions, texture coordinates and
// faces with indices local to the object. Positions are in design units (any scale) until
// fit_extents turns them into the stored 16-bit coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace forge::mesh {

struct Vec3 {
  std::int64_t x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline std::int64_t dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct TexCoord {
  std::int32_t u = 0, v = 0;  // texels of a 512x512 map
};

// Vertex indices in the order whose cross product (b - a) x (c - a) points to the front.
// weight scales the face's share in the normals of its corners (the caps of a flat solid
// count more than its rim, so that they look flat rather than pillowed).
struct Face {
  int a = 0, b = 0, c = 0;
  int weight = 1;
};

struct Shape {
  std::vector<Vec3> positions;
  std::vector<TexCoord> tex;
  std::vector<Face> faces;

  int add_vertex(Vec3 p, TexCoord t = {}) {
    positions.push_back(p);
    tex.push_back(t);
    return static_cast<int>(positions.size()) - 1;
  }
  void add_face(int a, int b, int c, int weight = 1) { faces.push_back({a, b, c, weight}); }
  // Appends another shape's vertices and faces after this one's.
  void append(const Shape& other);
};

// Largest absolute x, y and z wanted after scaling.
using Extents = std::array<std::int64_t, 3>;

// Scales each axis on its own so that its largest absolute coordinate becomes exactly the
// wanted extent (rounding to whole units).
void fit_extents(Shape& shape, const Extents& extents);
// The largest absolute coordinate of each axis.
Extents measure_extents(const std::vector<Vec3>& points);
// One coordinate scaled from [-from, from] to [-to, to], rounded.
std::int64_t scale_coordinate(std::int64_t value, std::int64_t from, std::int64_t to);
// The copy of a shape with its axes turned round: new (x, y, z) = old (y, z, x). The
// permutation is even, so the faces keep facing outward.
Shape rotate_axes(const Shape& shape);
// Reverses every face, for a surface built facing the wrong way.
void flip_faces(Shape& shape);
// Fills the texture coordinates of objects that carry none with values spread over the whole
// 16-bit range (a fixed hash of the vertex number, so the bytes never change).
void spread_unused_texture(Shape& shape, std::uint32_t seed);
// Six times the signed volume enclosed by the faces (positive when they face outward), for
// positions in stored coordinates (larger ones would overflow the sum).
std::int64_t signed_volume6(const Shape& shape);

}  // namespace forge::mesh
