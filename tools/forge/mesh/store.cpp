/*
 * Builds the seventeen objects, checks their sizes and flattens them into one array of 16-bit
 * values. make_store takes its shapes from make_objects, which ends the process on a wrong count,
 * so the ranges it writes agree with the tables here. Its later passes walk the objects in the
 * same order as the range passes, and the running sums hold only while that order is shared.
 */
#include "tools/forge/mesh/store.h"

#include <cstdio>
#include <cstdlib>

#include "tools/forge/mesh/normals.h"
#include "tools/forge/mesh/objects.h"

namespace forge::mesh {
namespace {

// Vertex and face counts each object must have: the engine's scenes address the objects by
// these ranges.
constexpr int kVertexCounts[kObjectCount] = {730, 276, 130, 286, 290, 130, 130, 488, 130,
                                             130, 410, 134, 28,  408, 408, 408, 408};
constexpr int kFaceCounts[kObjectCount] = {1420, 532, 256, 568, 576, 256, 256, 914, 256,
                                           256,  718, 264, 52,  812, 812, 812, 812};

// Keeps the low 16 bits, so negatives come out in two's complement: -16350 becomes 0xC022, stored
// as 22 C0. Anything wider wraps silently.
void put16(std::vector<std::uint8_t>& out, std::int64_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

}  // namespace

std::vector<Shape> make_objects() {
  // Built once and copied into slots 5, 6, 8 and 9, so those objects are identical.
  const Shape eye = make_eyeball();
  const Shape star = make_star();
  const Shape turned_star = rotate_axes(star);
  std::vector<Shape> objects{make_logo(),      make_sign(),   make_plated_ball(), make_spiked_ball(),
                             make_twisted_spindle(), eye,     eye,                make_skull(),
                             eye,              eye,           make_ripple_dish(), make_cog(),
                             make_girder(),    star,          star,               turned_star,
                             turned_star};
  for (int k = 0; k < kObjectCount; ++k) {
    const Shape& o = objects[k];
    if (static_cast<int>(o.positions.size()) != kVertexCounts[k] || static_cast<int>(o.faces.size()) != kFaceCounts[k]) {
      std::fprintf(stderr, "forge: object %d has %zu vertices and %zu faces, not %d and %d\n", k,
                   o.positions.size(), o.faces.size(), kVertexCounts[k], kFaceCounts[k]);
      std::exit(1);
    }
  }
  return objects;
}

std::vector<std::uint8_t> make_store() {
  const std::vector<Shape> objects = make_objects();
  std::vector<std::uint8_t> out;
  int first = 0;
  for (const Shape& o : objects) {
    put16(out, first);
    // The last index is inclusive: object 0 is 0..729 and object 1 starts at 730.
    put16(out, first + static_cast<int>(o.positions.size()) - 1);
    first += static_cast<int>(o.positions.size());
  }
  // Faces are numbered separately from vertices, so the sum restarts.
  first = 0;
  for (const Shape& o : objects) {
    put16(out, first);
    put16(out, first + static_cast<int>(o.faces.size()) - 1);
    first += static_cast<int>(o.faces.size());
  }
  for (const Shape& o : objects)
    for (const Vec3& p : o.positions) {
      put16(out, p.x);
      put16(out, p.y);
      put16(out, p.z);
    }
  // Face corners are local to their shape; base shifts them to store-wide vertex numbers, so
  // corner 0 of object 1 becomes 730.
  int base = 0;
  for (const Shape& o : objects) {
    for (const Face& f : o.faces) {
      put16(out, base + f.a);
      put16(out, base + f.b);
      put16(out, base + f.c);
      put16(out, 1);  // style
    }
    base += static_cast<int>(o.positions.size());
  }
  for (const Shape& o : objects)
    for (const TexCoord& t : o.tex) {
      put16(out, t.u);
      put16(out, t.v);
    }
  for (const Shape& o : objects)
    for (const Vec3& n : vertex_normals(o)) {
      put16(out, n.x);
      put16(out, n.y);
      put16(out, n.z);
    }
  return out;
}

}  // namespace forge::mesh
