/*
 * Builds a mesh of identical latitude-longitude spheres, all centred on the origin, in one set of
 * arrays shared by every object. Each sphere appends its vertices first, pole, rings, pole,
 * because its faces refer to them by index into the whole mesh and outward_face reads their
 * positions to settle the winding. The sphere's inclusive index ranges are recorded last, once
 * both arrays have grown.
 */
#include "engine/synthetic_mesh.h"

#include <cstdint>

namespace engine {

namespace {

// Normals are stored as twice the position, so this must stay below 16384: 2 * 16350 = 32700 still
// fits 16 bits.
constexpr std::int64_t radius = 16350;

// radius * a * b / scale^2, with a and b cosine-table values (scale about 32263).
std::int16_t scaled(const CosTable& table, std::int64_t a, std::int64_t b) {
  // The product reaches about 1.7e13, hence the 64-bit operands.
  return static_cast<std::int16_t>(radius * a * b / (static_cast<std::int64_t>(table[0]) * table[0]));
}

// Orders a, b, c so that (b - a) x (c - a) points away from the centre: clockwise on screen from outside.
FaceRecord outward_face(const std::vector<Vector3>& p, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const std::int64_t ux = p[b].x - p[a].x, uy = p[b].y - p[a].y, uz = p[b].z - p[a].z;
  const std::int64_t vx = p[c].x - p[a].x, vy = p[c].y - p[a].y, vz = p[c].z - p[a].z;
  const std::int64_t cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const std::int64_t mx = std::int64_t{p[a].x} + p[b].x + p[c].x, my = std::int64_t{p[a].y} + p[b].y + p[c].y,
                     mz = std::int64_t{p[a].z} + p[b].z + p[c].z;
  // The corner sum is three times the face's centroid, which points outward only because the
  // sphere is centred on the origin.
  if (cx * mx + cy * my + cz * mz < 0) std::swap(b, c);
  return {a, b, c, 1};
}

}  // namespace

// A sphere takes rings * segments + 2 vertices and 2 * rings * segments faces: 3 rings of 8 give
// 26 and 48. Needs at least one ring and one segment, count within object_count, and totals whose
// indices fit 16 signed bits.
Mesh synthetic_spheres(const CosTable& table, int count, int rings, int segments) {
  Mesh mesh;
  for (int k = 0; k < count; ++k) {
    const int first_vertex = static_cast<int>(mesh.positions.size());
    const int first_face = static_cast<int>(mesh.faces.size());
    auto add_vertex = [&](Vector3 p, TextureCoord t) {
      mesh.positions.push_back(p);
      mesh.normals.push_back({static_cast<std::int16_t>(2 * p.x), static_cast<std::int16_t>(2 * p.y),
                              static_cast<std::int16_t>(2 * p.z)});
      mesh.texture_coords.push_back(t);
    };
    const std::int64_t one = table[0];
    add_vertex({0, static_cast<std::int16_t>(-radius), 0}, {256, 0});  // top pole (rows grow downward)
    for (int i = 1; i <= rings; ++i) {
      const int theta = 512 * i / (rings + 1);  // from the top pole, 1024 to the turn
      const std::int64_t ring_sin = sin_of(table, static_cast<std::uint32_t>(theta));
      const std::int64_t ring_cos = cos_of(table, static_cast<std::uint32_t>(theta));
      for (int j = 0; j < segments; ++j) {
        const int phi = 1024 * j / segments;
        const std::int64_t c = cos_of(table, static_cast<std::uint32_t>(phi)), s = sin_of(table, static_cast<std::uint32_t>(phi));
        // The last column stops short of 512: with 8 segments it holds 448 and its neighbour 0, a
        // gap wide enough for correct_seam to bridge.
        add_vertex({scaled(table, ring_sin, c), scaled(table, -ring_cos, one), scaled(table, ring_sin, s)},
                   {static_cast<std::int16_t>(512 * j / segments), static_cast<std::int16_t>(512 * i / (rings + 1))});
      }
    }
    add_vertex({0, static_cast<std::int16_t>(radius), 0}, {256, 511});
    // Rings count from 1, after the top pole; the modulo closes the ring, so with 8 segments (2,
    // 8) is first_vertex + 9.
    auto ring_vertex = [&](int i, int j) {
      return static_cast<std::uint16_t>(first_vertex + 1 + (i - 1) * segments + (j % segments));
    };
    const auto top = static_cast<std::uint16_t>(first_vertex);
    const auto bottom = static_cast<std::uint16_t>(mesh.positions.size() - 1);
    for (int j = 0; j < segments; ++j) {
      mesh.faces.push_back(outward_face(mesh.positions, top, ring_vertex(1, j), ring_vertex(1, j + 1)));
      for (int i = 1; i < rings; ++i) {
        mesh.faces.push_back(outward_face(mesh.positions, ring_vertex(i, j), ring_vertex(i + 1, j), ring_vertex(i, j + 1)));
        mesh.faces.push_back(
            outward_face(mesh.positions, ring_vertex(i, j + 1), ring_vertex(i + 1, j), ring_vertex(i + 1, j + 1)));
      }
      mesh.faces.push_back(outward_face(mesh.positions, bottom, ring_vertex(rings, j + 1), ring_vertex(rings, j)));
    }
    mesh.vertex_ranges[k] = {static_cast<std::int16_t>(first_vertex), static_cast<std::int16_t>(mesh.positions.size() - 1)};
    mesh.face_ranges[k] = {static_cast<std::int16_t>(first_face), static_cast<std::int16_t>(mesh.faces.size() - 1)};
  }
  // Empty objects after the spheres, starting where the last one ended.
  for (int k = count; k < object_count; ++k) {
    // Ranges are inclusive, so a last index one below the first means empty.
    mesh.vertex_ranges[k] = {static_cast<std::int16_t>(mesh.positions.size()), static_cast<std::int16_t>(mesh.positions.size() - 1)};
    mesh.face_ranges[k] = {static_cast<std::int16_t>(mesh.faces.size()), static_cast<std::int16_t>(mesh.faces.size() - 1)};
  }
  return mesh;
}

}  // namespace engine
