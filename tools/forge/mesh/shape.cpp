/*
 * Edits and measures shapes in whole-number arithmetic. Scaling works about the origin and never
 * recentres, so an off-centre shape stays off-centre. Face order carries the orientation, which
 * flipping reverses and the signed volume reveals.
 */
#include "tools/forge/mesh/shape.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tools/forge/mesh/fixed_math.h"

namespace forge::mesh {

void Shape::append(const Shape& other) {
  // Taken before the insertion, as the appended faces' indices shift by the old vertex count.
  const int base = static_cast<int>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  tex.insert(tex.end(), other.tex.begin(), other.tex.end());
  for (const Face& f : other.faces) faces.push_back({f.a + base, f.b + base, f.c + base, f.weight});
}

Extents measure_extents(const std::vector<Vec3>& points) {
  Extents e{0, 0, 0};
  for (const Vec3& p : points) {
    e[0] = std::max(e[0], std::abs(p.x));
    e[1] = std::max(e[1], std::abs(p.y));
    e[2] = std::max(e[2], std::abs(p.z));
  }
  return e;
}

// Multiplies first to keep precision, so value * to must fit in 64 bits: 50 from 100 to 16350
// gives 8175.
std::int64_t scale_coordinate(std::int64_t value, std::int64_t from, std::int64_t to) {
  return div_round(value * to, from);
}

void fit_extents(Shape& shape, const Extents& extents) {
  // Measured once before any point changes; an axis whose coordinates are all zero would make the
  // divisor zero.
  const Extents from = measure_extents(shape.positions);
  for (Vec3& p : shape.positions) {
    p.x = scale_coordinate(p.x, from[0], extents[0]);
    p.y = scale_coordinate(p.y, from[1], extents[1]);
    p.z = scale_coordinate(p.z, from[2], extents[2]);
  }
}

Shape rotate_axes(const Shape& shape) {
  Shape turned = shape;
  for (Vec3& p : turned.positions) p = {p.y, p.z, p.x};
  return turned;
}

void flip_faces(Shape& shape) {
  for (Face& f : shape.faces) std::swap(f.b, f.c);
}

// The seed must be nonzero, because xorshift never leaves zero. Values depend on vertex order, u
// drawn before v.
void spread_unused_texture(Shape& shape, std::uint32_t seed) {
  std::uint32_t state = seed;
  auto next = [&state]() {
    // xorshift32: a fixed sequence, the same on every machine.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<std::int32_t>(static_cast<std::int16_t>(state & 0xFFFF));
  };
  for (TexCoord& t : shape.tex) {
    t.u = next();
    t.v = next();
  }
}

// Sums the tetrahedra from the origin to each face; the result is independent of the origin only
// for a closed surface.
std::int64_t signed_volume6(const Shape& shape) {
  std::int64_t volume = 0;
  for (const Face& f : shape.faces) {
    const Vec3& a = shape.positions[f.a];
    volume += dot(a, cross(shape.positions[f.b] - a, shape.positions[f.c] - a));
  }
  return volume;
}

}  // namespace forge::mesh
