// Checks of the compiled mesh store against the conventions the engine and the scenes rely on:
// layout and ranges, extents, closed and oriented surfaces, normals, texture coordinates,
// copies, and the exact bytes forge makes.
#include "engine/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <utility>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/math_tables.h"
#include "engine/render.h"
#include "platform/png_file.h"
#include "test_support.h"

namespace {

constexpr int kObjects = 17;
constexpr int kVertices = 4924;
constexpr int kFaces = 9572;

enum class Surface { closed, open };
enum class Texture { unused, wraps, decal };

struct ObjectRow {
  int first_vertex, last_vertex, first_face, last_face;
  std::array<int, 3> extents;
  Surface surface;
  int pieces;
  Texture texture;
};

// The object table the scenes are written against.
const ObjectRow kTable[kObjects] = {
    {0, 729, 0, 1419, {16350, 3244, 15447}, Surface::closed, 10, Texture::unused},
    {730, 1005, 1420, 1951, {16350, 976, 11882}, Surface::closed, 5, Texture::unused},
    {1006, 1135, 1952, 2207, {16266, 16285, 16350}, Surface::closed, 1, Texture::wraps},
    {1136, 1421, 2208, 2775, {16350, 16350, 16350}, Surface::closed, 1, Texture::wraps},
    {1422, 1711, 2776, 3351, {15960, 15557, 16350}, Surface::closed, 1, Texture::wraps},
    {1712, 1841, 3352, 3607, {16291, 16204, 16350}, Surface::closed, 1, Texture::wraps},
    {1842, 1971, 3608, 3863, {16291, 16204, 16350}, Surface::closed, 1, Texture::wraps},
    {1972, 2459, 3864, 4777, {10422, 12343, 16350}, Surface::open, 1, Texture::wraps},
    {2460, 2589, 4778, 5033, {16291, 16204, 16350}, Surface::closed, 1, Texture::wraps},
    {2590, 2719, 5034, 5289, {16291, 16204, 16350}, Surface::closed, 1, Texture::wraps},
    {2720, 3129, 5290, 6007, {10319, 6520, 16350}, Surface::open, 1, Texture::wraps},
    {3130, 3263, 6008, 6271, {14224, 9446, 16350}, Surface::closed, 1, Texture::unused},
    {3264, 3291, 6272, 6323, {16350, 4328, 5904}, Surface::closed, 1, Texture::unused},
    {3292, 3699, 6324, 7135, {14161, 3363, 16350}, Surface::closed, 1, Texture::decal},
    {3700, 4107, 7136, 7947, {14161, 3363, 16350}, Surface::closed, 1, Texture::decal},
    {4108, 4515, 7948, 8759, {3363, 16350, 14161}, Surface::closed, 1, Texture::decal},
    {4516, 4923, 8760, 9571, {3363, 16350, 14161}, Surface::closed, 1, Texture::decal},
};

struct V3 {
  std::int64_t x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 sum(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
std::int64_t dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Face {
  int a, b, c, style;
};

// The faces of one object, in place in the store.
struct FaceRange {
  const Face* first;
  const Face* last;
  const Face* begin() const { return first; }
  const Face* end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
  const Face& operator[](std::size_t i) const { return first[i]; }
};

// The store read back from its little-endian bytes.
struct Store {
  std::array<std::pair<int, int>, kObjects> vertex_ranges{}, face_ranges{};
  std::vector<V3> positions, normals;
  std::vector<Face> faces;
  std::vector<std::pair<int, int>> tex;

  static Store read() {
    std::size_t at = 0;
    auto u16 = [&]() {
      const int v = engine::stored_mesh[at] | (engine::stored_mesh[at + 1] << 8);
      at += 2;
      return v;
    };
    auto s16 = [&]() { return static_cast<int>(static_cast<std::int16_t>(u16())); };
    Store s;
    for (auto& r : s.vertex_ranges) r = {s16(), s16()};
    for (auto& r : s.face_ranges) r = {s16(), s16()};
    for (int i = 0; i < kVertices; ++i) s.positions.push_back({s16(), s16(), s16()});
    for (int i = 0; i < kFaces; ++i) {
      Face f{};
      f.a = u16(), f.b = u16(), f.c = u16(), f.style = u16();
      s.faces.push_back(f);
    }
    for (int i = 0; i < kVertices; ++i) s.tex.push_back({s16(), s16()});
    for (int i = 0; i < kVertices; ++i) s.normals.push_back({s16(), s16(), s16()});
    return s;
  }

  FaceRange faces_of(int k) const {
    return {faces.data() + face_ranges[k].first, faces.data() + face_ranges[k].second + 1};
  }
  V3 face_normal(const Face& f) const {
    return cross(positions[f.b] - positions[f.a], positions[f.c] - positions[f.a]);
  }
};

const Store& store() {
  static const Store s = Store::read();
  return s;
}

// Vertices joined by faces, grouped: one entry per piece, holding the piece's faces.
std::vector<std::vector<Face>> pieces_of(int k) {
  const ObjectRow& row = kTable[k];
  std::vector<int> parent(row.last_vertex - row.first_vertex + 1);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  const FaceRange faces = store().faces_of(k);
  for (const Face& f : faces) {
    parent[find(f.b - row.first_vertex)] = find(f.a - row.first_vertex);
    parent[find(f.c - row.first_vertex)] = find(f.a - row.first_vertex);
  }
  std::map<int, std::vector<Face>> groups;
  for (const Face& f : faces) groups[find(f.a - row.first_vertex)].push_back(f);
  std::vector<std::vector<Face>> pieces;
  for (auto& [root, group] : groups) pieces.push_back(std::move(group));
  return pieces;
}

// How often each directed edge is used.
template <typename Faces>
std::map<std::pair<int, int>, int> directed_edges(const Faces& faces) {
  std::map<std::pair<int, int>, int> edges;
  for (const Face& f : faces) {
    ++edges[{f.a, f.b}];
    ++edges[{f.b, f.c}];
    ++edges[{f.c, f.a}];
  }
  return edges;
}

TEST(MeshData, StoreHasTheStoredSizeAndTheObjectTablesRanges) {
  ASSERT_EQ(engine::stored_mesh_bytes, 155496u);
  const Store& s = store();
  for (int k = 0; k < kObjects; ++k) {
    EXPECT_EQ(s.vertex_ranges[k], std::make_pair(kTable[k].first_vertex, kTable[k].last_vertex)) << k;
    EXPECT_EQ(s.face_ranges[k], std::make_pair(kTable[k].first_face, kTable[k].last_face)) << k;
  }
}

TEST(MeshData, EveryFaceUsesThreeDistinctVerticesOfItsOwnObjectAndStyleOne) {
  const Store& s = store();
  for (int k = 0; k < kObjects; ++k) {
    std::vector<bool> used(kVertices, false);
    for (const Face& f : s.faces_of(k)) {
      for (int v : {f.a, f.b, f.c}) {
        ASSERT_GE(v, kTable[k].first_vertex) << k;
        ASSERT_LE(v, kTable[k].last_vertex) << k;
        used[v] = true;
      }
      EXPECT_TRUE(f.a != f.b && f.b != f.c && f.c != f.a) << k;
      EXPECT_EQ(f.style, 1) << k;
    }
    for (int v = kTable[k].first_vertex; v <= kTable[k].last_vertex; ++v) EXPECT_TRUE(used[v]) << "object " << k << " vertex " << v;
  }
}

TEST(MeshData, EachObjectReachesExactlyItsHalfExtentOnEveryAxis) {
  const Store& s = store();
  for (int k = 0; k < kObjects; ++k) {
    std::array<std::int64_t, 3> extent{0, 0, 0};
    for (int v = kTable[k].first_vertex; v <= kTable[k].last_vertex; ++v) {
      extent[0] = std::max(extent[0], std::abs(s.positions[v].x));
      extent[1] = std::max(extent[1], std::abs(s.positions[v].y));
      extent[2] = std::max(extent[2], std::abs(s.positions[v].z));
    }
    EXPECT_EQ(extent[0], kTable[k].extents[0]) << k;
    EXPECT_EQ(extent[1], kTable[k].extents[1]) << k;
    EXPECT_EQ(extent[2], kTable[k].extents[2]) << k;
    EXPECT_EQ(std::max({extent[0], extent[1], extent[2]}), 16350) << k;
  }
}

// Closed: every edge is used once in each direction. Open: no edge twice the same way, and
// the surface is one sheet with holes (its Euler characteristic matches its boundary loops).
TEST(MeshData, ClosedObjectsUseEveryEdgeOnceEachWayAndOpenOnesAreSheetsWithHoles) {
  for (int k = 0; k < kObjects; ++k) {
    const auto edges = directed_edges(store().faces_of(k));
    int boundary = 0;
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << "object " << k << " edge " << edge.first << "-" << edge.second;
      if (!edges.count({edge.second, edge.first})) ++boundary;
    }
    if (kTable[k].surface == Surface::closed) {
      EXPECT_EQ(boundary, 0) << k;
      continue;
    }
    EXPECT_GT(boundary, 0) << k;
    // Boundary loops: follow each boundary edge to the next one starting where it ends.
    std::map<int, int> next;
    for (const auto& [edge, count] : edges)
      if (!edges.count({edge.second, edge.first})) next[edge.first] = edge.second;
    ASSERT_EQ(next.size(), static_cast<std::size_t>(boundary)) << "object " << k << " has a pinched boundary";
    int loops = 0;
    std::map<int, bool> seen;
    for (const auto& [start, to] : next) {
      if (seen[start]) continue;
      ++loops;
      for (int v = start; !seen[v]; v = next[v]) seen[v] = true;
    }
    const int v = kTable[k].last_vertex - kTable[k].first_vertex + 1;
    const int f = kTable[k].last_face - kTable[k].first_face + 1;
    const int e = (3 * f + boundary) / 2;
    EXPECT_EQ(v - e + f, 2 - loops) << k;
  }
}

TEST(MeshData, ObjectsHaveTheirPiecesEachASphereLikeSurface) {
  for (int k = 0; k < kObjects; ++k) {
    const auto pieces = pieces_of(k);
    EXPECT_EQ(static_cast<int>(pieces.size()), kTable[k].pieces) << k;
    if (kTable[k].surface != Surface::closed) continue;
    for (const auto& piece : pieces) {
      std::map<int, bool> vertices;
      for (const Face& f : piece) vertices[f.a] = vertices[f.b] = vertices[f.c] = true;
      const int v = static_cast<int>(vertices.size()), f = static_cast<int>(piece.size());
      EXPECT_EQ(v - 3 * f / 2 + f, 2) << "a piece of object " << k << " is not genus 0";
    }
  }
}

TEST(MeshData, FlatObjectsAreExtrudedBetweenTwoPlanes) {
  struct Case {
    int object;
    int axis;  // 0 x, 1 y, 2 z
  };
  const Store& s = store();
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{11, 1}, Case{12, 0}, Case{13, 1}, Case{14, 1}, Case{15, 0}, Case{16, 0}}) {
    const ObjectRow& row = kTable[c.object];
    int on_front = 0, on_back = 0;
    for (int v = row.first_vertex; v <= row.last_vertex; ++v) {
      const std::int64_t p[3] = {s.positions[v].x, s.positions[v].y, s.positions[v].z};
      if (p[c.axis] == row.extents[c.axis]) ++on_front;
      if (p[c.axis] == -row.extents[c.axis]) ++on_back;
    }
    EXPECT_EQ(on_front, (row.last_vertex - row.first_vertex + 1) / 2) << c.object;
    EXPECT_EQ(on_back, on_front) << c.object;
  }
}

// The engine draws a face when its corners run clockwise on screen; for a closed piece that
// must be the outside, so every piece encloses a positive volume, and every face must point
// the way of its corners' normals taken together (the shading interpolates them over the face).
TEST(MeshData, FacesAreWoundOutwardAndAgreeWithTheirNormals) {
  const Store& s = store();
  for (int k = 0; k < kObjects; ++k) {
    for (const auto& piece : pieces_of(k)) {
      std::int64_t volume = 0;
      for (const Face& f : piece) {
        const V3 n = s.face_normal(f);
        ASSERT_NE(dot(n, n), 0) << "object " << k << " has a face without area";
        volume += dot(s.positions[f.a], cross(s.positions[f.b], s.positions[f.c]));
        const V3 corners = sum(sum(s.normals[f.a], s.normals[f.b]), s.normals[f.c]);
        EXPECT_GT(dot(n, corners), 0) << "object " << k << " face " << f.a << " " << f.b << " " << f.c;
      }
      if (kTable[k].surface == Surface::closed) {
        EXPECT_GT(volume, 0) << k;
      }
    }
  }
}

TEST(MeshData, EveryNormalHasTheStoredLength) {
  for (const V3& n : store().normals) {
    const std::int64_t length2 = dot(n, n);
    EXPECT_GE(length2, std::int64_t{32698} * 32698) << n.x << " " << n.y << " " << n.z;
    EXPECT_LE(length2, std::int64_t{32702} * 32702) << n.x << " " << n.y << " " << n.z;
  }
}

// Wrapping objects: u and v stay inside the map, some faces cross the u seam (their corners
// hold values near 0 and near 512, which the fillers' seam correction joins), and after that
// correction no face spans 400 texels or more. Objects drawn only at environment coordinates
// hold values spread over the whole 16-bit range.
TEST(MeshData, TextureCoordinatesWrapOnceOrSpreadOverTheWholeRange) {
  const Store& s = store();
  for (int k = 0; k < kObjects; ++k) {
    const ObjectRow& row = kTable[k];
    if (row.texture == Texture::unused) {
      int low = 0, high = 0;
      for (int v = row.first_vertex; v <= row.last_vertex; ++v) {
        for (int t : {s.tex[v].first, s.tex[v].second}) {
          low += t < -16384;
          high += t > 16384;
        }
      }
      EXPECT_GT(low, 0) << k;
      EXPECT_GT(high, 0) << k;
      continue;
    }
    for (int v = row.first_vertex; v <= row.last_vertex; ++v) {
      EXPECT_TRUE(s.tex[v].first >= 0 && s.tex[v].first <= 512) << "object " << k << " u " << s.tex[v].first;
      EXPECT_TRUE(s.tex[v].second >= 0 && s.tex[v].second <= 512) << "object " << k << " v " << s.tex[v].second;
    }
    int across_seam = 0;
    for (const Face& f : s.faces_of(k)) {
      std::array<int, 3> u{s.tex[f.a].first, s.tex[f.b].first, s.tex[f.c].first};
      std::array<int, 3> v{s.tex[f.a].second, s.tex[f.b].second, s.tex[f.c].second};
      if (*std::max_element(u.begin(), u.end()) - *std::min_element(u.begin(), u.end()) >= 400) {
        ++across_seam;
        for (int& x : u)
          if (x < 256) x += 512;
      }
      EXPECT_LT(*std::max_element(u.begin(), u.end()) - *std::min_element(u.begin(), u.end()), 400) << k;
      EXPECT_LT(*std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()), 400) << k;
    }
    if (row.texture == Texture::wraps) {
      EXPECT_GT(across_seam, 0) << k;
    } else {
      EXPECT_EQ(across_seam, 0) << k;
    }
  }
}

// The eye's pupil (v = 0) is its front, +z, where the scenes turn it toward the viewer.
TEST(MeshData, TheEyesPupilSitsAtItsFront) {
  const Store& s = store();
  const ObjectRow& eye = kTable[5];
  for (int v = eye.first_vertex; v <= eye.last_vertex; ++v) {
    if (s.tex[v].second == 0) {
      EXPECT_EQ(s.positions[v].z, 16350);
    }
    if (s.positions[v].z > 16000) {
      EXPECT_LT(s.tex[v].second, 40);
    }
  }
}

// The skull scene turns the skull 160/1024 about x and the eyes not at all (both then half a
// turn about y), and places the eyes at (+-4000, 1500, -6500) before turning: undoing the
// skull's turn must bring its two eye openings there, the eyes' fronts (a seventh of 16350 in
// front of their middles) level with the openings' rims.
TEST(MeshData, TheSkullsEyeOpeningsSitWhereTheSceneSetsTheEyes) {
  const Store& s = store();
  const auto edges = directed_edges(s.faces_of(7));
  std::map<int, int> next;
  for (const auto& [edge, count] : edges)
    if (!edges.count({edge.second, edge.first})) next[edge.first] = edge.second;
  const double turn = 160.0 / 1024 * 2 * 3.14159265358979;
  int eyes = 0;
  std::map<int, bool> seen;
  for (const auto& [start, to] : next) {
    if (seen[start]) continue;
    std::vector<int> loop;
    for (int v = start; !seen[v]; v = next[v]) seen[v] = true, loop.push_back(v);
    double x = 0, y = 0, z = 0;
    for (int v : loop) {
      const V3 p = s.positions[v];
      x += double(p.x) / loop.size();
      y += (p.y * std::cos(turn) - p.z * std::sin(turn)) / loop.size();
      z += (p.y * std::sin(turn) + p.z * std::cos(turn)) / loop.size();
    }
    if (std::abs(std::abs(x) - 4000) > 600) continue;  // the neck or the nose
    ++eyes;
    EXPECT_NEAR(y, 1500, 1000);
    EXPECT_NEAR(z, -6500 - 16350 / 7, 1000);
  }
  EXPECT_EQ(eyes, 2);
}

// A flat cap lit by its vertex normals shades flat only where its vertices belong to the cap
// alone: the cog's caps have points of their own inside the teeth, which carry the cap's normal,
// so the cap is not a fan of wedges between rim normals.
TEST(MeshData, TheCogsCapsHaveVerticesOfTheirOwnWithTheCapsNormal) {
  const Store& s = store();
  const ObjectRow& cog = kTable[11];
  std::vector<bool> on_rim(kVertices, false);
  for (const Face& f : s.faces_of(11)) {
    const bool flat = s.positions[f.a].y == s.positions[f.b].y && s.positions[f.b].y == s.positions[f.c].y;
    if (!flat) on_rim[f.a] = on_rim[f.b] = on_rim[f.c] = true;
  }
  int own = 0;
  for (int v = cog.first_vertex; v <= cog.last_vertex; ++v) {
    if (on_rim[v]) continue;
    ++own;
    const V3 n = s.normals[v];
    EXPECT_EQ(n.x, 0) << v;
    EXPECT_EQ(n.z, 0) << v;
    EXPECT_EQ(n.y > 0, s.positions[v].y > 0) << v;
  }
  EXPECT_GE(own, 40);
}

bool same_faces(int k, int copy) {
  const auto a = store().faces_of(k), b = store().faces_of(copy);
  const int shift = kTable[copy].first_vertex - kTable[k].first_vertex;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].a + shift != b[i].a || a[i].b + shift != b[i].b || a[i].c + shift != b[i].c) return false;
  return a.size() == b.size();
}

TEST(MeshData, CopiesMatchTheirOriginal) {
  const Store& s = store();
  struct Case {
    int original, copy;
    bool axes_exchanged;
  };
  for (Case c : {Case{5, 6, false}, Case{5, 8, false}, Case{5, 9, false}, Case{13, 14, false}, Case{15, 16, false},
                 Case{13, 15, true}}) {
    EXPECT_TRUE(same_faces(c.original, c.copy)) << c.copy;
    const int shift = kTable[c.copy].first_vertex - kTable[c.original].first_vertex;
    for (int v = kTable[c.original].first_vertex; v <= kTable[c.original].last_vertex; ++v) {
      V3 p = s.positions[v], n = s.normals[v];
      if (c.axes_exchanged) p = {p.y, p.z, p.x}, n = {n.y, n.z, n.x};
      const V3 q = s.positions[v + shift], m = s.normals[v + shift];
      ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << c.copy << " vertex " << v + shift;
      ASSERT_TRUE(n.x == m.x && n.y == m.y && n.z == m.z) << c.copy << " normal " << v + shift;
      ASSERT_EQ(s.tex[v], s.tex[v + shift]) << c.copy;
    }
  }
  // The plated ball shares the eye's faces but not its positions.
  EXPECT_TRUE(same_faces(5, 2));
  int moved = 0;
  for (int v = 0; v < 130; ++v) {
    const V3 a = s.positions[kTable[2].first_vertex + v], b = s.positions[kTable[5].first_vertex + v];
    moved += a.x != b.x || a.y != b.y || a.z != b.z;
  }
  EXPECT_GT(moved, 100);
}

// forge works in integer arithmetic only, so the store is the same on every machine; a
// change of these bytes must be deliberate.
TEST(MeshData, StoreBytesAreTheOnesForgeAlwaysMakes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (std::size_t i = 0; i < engine::stored_mesh_bytes; ++i) {
    hash ^= engine::stored_mesh[i];
    hash *= 1099511628211ull;
  }
  EXPECT_EQ(hash, 2578552397419507785ull);
}

// --- Pictures to look at, drawn by the engine as the scenes pose the objects, written on demand
//     into build/test-scratch/mesh_look/:
//     build/tests/zephyra_tests --gtest_also_run_disabled_tests --gtest_filter=MeshLook.*
// The maps are the pictures forge made into build/data where they exist (skullmap, eyemap,
// star_map, surfmap, map), lit through the banded light map as the scenes do; otherwise
// stand-ins: a chequer of 16 colours (32 texels a square) and an eye of pupil, iris and white.

// A 512x512 picture of the build's data folder: its pixels and its first 16 colours (6-bit).
struct LookPicture {
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 48> colours{};
  bool load(const std::string& name) {
    std::FILE* f = std::fopen((std::string(ZEPHYRA_BINARY_DIR) + "/data/" + name).c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes(778 + engine::map_bytes);
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size() && bytes[0] == 'R';
    std::fclose(f);
    if (!whole) return false;
    std::copy(bytes.begin() + 10, bytes.begin() + 58, colours.begin());
    pixels.assign(bytes.begin() + 778, bytes.end());
    return true;
  }
};

struct NoFrameEnd : engine::FrameEnd {
  void present() override {}
  void wait_retrace() override {}
  void check_keys() override {}
};

struct LookMaps {
  std::vector<std::uint8_t> radial = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> radial_high = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> banded = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> chequer = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> eye = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> surface = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> plates = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> stars = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> bump_columns = std::vector<std::uint8_t>(engine::map_bytes);
  std::vector<std::uint8_t> bump_rows = std::vector<std::uint8_t>(engine::map_bytes);
  // The 16 colours each drawing's texels stand for (6-bit red, green, blue).
  std::array<std::uint8_t, 48> skull_colours{}, star_colours{}, plate_colours{}, surface_colours{};
  LookMaps() {
    engine::build_radial_light_maps(radial.data(), radial_high.data());
    engine::build_banded_light_map(banded.data());
    for (int v = 0; v < 512; ++v) {
      for (int u = 0; u < 512; ++u) {
        const int at = v * 512 + u;
        chequer[at] = static_cast<std::uint8_t>(1 + ((u >> 5) + (v >> 5)) % 2 * 7 + (u >> 6) % 7);
        eye[at] = v < 36 ? 8 : v < 100 ? 12 : 15;
      }
    }
    plates = stars = chequer;
    surface = radial_high;
    const std::array<std::uint8_t, 48> hues = stand_in_colours();
    skull_colours = star_colours = plate_colours = surface_colours = hues;
    LookPicture picture;
    if (picture.load("skullmap.scf")) {
      chequer = picture.pixels;
      std::copy(picture.colours.begin(), picture.colours.begin() + 24, skull_colours.begin());
    }
    if (picture.load("eyemap.scf")) {
      // Painted unrolled round the pupil, as the eye's coordinates read it.
      for (std::size_t i = 0; i < eye.size(); ++i) eye[i] = static_cast<std::uint8_t>(picture.pixels[i] + 8);
      std::copy(picture.colours.begin(), picture.colours.begin() + 24, skull_colours.begin() + 24);
    }
    if (picture.load("star_map.scf")) stars = picture.pixels, star_colours = picture.colours;
    if (picture.load("map.scf")) plates = picture.pixels, plate_colours = picture.colours;
    std::vector<std::uint8_t> height(engine::height_map_bytes);
    engine::compute_bump_maps(plates.data(), plate_colours.data(), height.data(), bump_columns.data(), bump_rows.data());
    if (picture.load("surfmap.scf")) {
      // Unlit, in entries 240 to 255 as the surface scene moves them.
      for (std::size_t i = 0; i < surface.size(); ++i) surface[i] = static_cast<std::uint8_t>(picture.pixels[i] + 240);
      surface_colours = picture.colours;
    }
  }
  static std::array<std::uint8_t, 48> stand_in_colours() {
    std::array<std::uint8_t, 48> c{};
    for (int t = 0; t < 16; ++t) {
      const double hue = (t % 8) / 8.0, light = t >= 8 ? 63 : 38;
      c[t * 3 + 0] = static_cast<std::uint8_t>(light * (0.5 + 0.5 * std::cos(6.2832 * hue)));
      c[t * 3 + 1] = static_cast<std::uint8_t>(light * (0.5 + 0.5 * std::cos(6.2832 * (hue - 1.0 / 3))));
      c[t * 3 + 2] = static_cast<std::uint8_t>(light * (0.5 + 0.5 * std::cos(6.2832 * (hue - 2.0 / 3))));
    }
    c[8 * 3] = c[8 * 3 + 1] = c[8 * 3 + 2] = 2;                 // the stand-in pupil
    c[15 * 3] = c[15 * 3 + 1] = c[15 * 3 + 2] = 60;             // and white
    return c;
  }
};

// The colour of a palette index in a drawing lit through the banded light map: band
// (index / 16, 0..13, brightest 13) times the texel's colour (index % 16). Indices 240 to 255
// are the unlit surface picture; pair_scene's pictures use 0..127 (blue) and 128..255 (red).
std::array<std::uint8_t, 3> look_colour(int index, bool pair_scene, const std::array<std::uint8_t, 48>& colours,
                                        const std::array<std::uint8_t, 48>& unlit) {
  if (pair_scene) {
    const int level = (index & 127) * 2;
    return index < 128 ? std::array<std::uint8_t, 3>{std::uint8_t(level / 2), std::uint8_t(level * 3 / 4), std::uint8_t(level)}
                       : std::array<std::uint8_t, 3>{std::uint8_t(level), std::uint8_t(level / 3), std::uint8_t(level / 4)};
  }
  const bool lit = index < 240;
  const std::array<std::uint8_t, 48>& from = lit ? colours : unlit;
  const int texel = index % 16, band = lit ? index / 16 : 13;
  std::array<std::uint8_t, 3> rgb{};
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<std::uint8_t>(std::min(255, from[texel * 3 + k] * 4 * (band + 3) / 14));
  return rgb;
}

void write_look(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height, bool pair_scene,
                const std::array<std::uint8_t, 48>& colours, const std::array<std::uint8_t, 48>& unlit) {
  platform::RgbImage image{width, height, {}};
  image.rgb.reserve(pixels.size() * 3);
  for (const std::uint8_t index : pixels) {
    const auto c = index == 0xEE ? std::array<std::uint8_t, 3>{20, 20, 28} : look_colour(index, pair_scene, colours, unlit);
    image.rgb.insert(image.rgb.end(), c.begin(), c.end());
  }
  std::string error;
  ASSERT_TRUE(platform::write_png(path, image, error)) << error;
}

TEST(MeshLook, DISABLED_DrawsTheObjectsAsTheirScenesPoseThem) {
  const std::string dir = test_support::scratch_dir("mesh_look");
  LookMaps maps;
  struct Shot {
    const char* name;
    int first, last;
    std::uint16_t mode;
    int view_distance;
    std::uint16_t turn;  // extra angle_y for a second look
    int choice = 2;      // resolution: 1 is 320x200, 2 is 640x480
  };
  const Shot shots[] = {
      {"pair-logo", 0, 0, 2, 150, 0},          {"pair-logo-320x200", 0, 0, 2, 150, 0, 1},
      {"pair-logo-and-sign", 0, 1, 2, 150, 90},
      {"trio-ball", 2, 2, 5, 200, 100},        {"trio-spikes", 3, 3, 4, 200, 100},
      {"trio-spindle", 4, 4, 4, 200, 100},     {"skull-eye", 5, 5, 4, 500, 0},
      {"skull-with-eyes", 7, 9, 4, 150, 0},    {"skull-with-eyes-turned", 7, 9, 4, 150, 120},
      {"skull-from-behind", 7, 7, 4, 150, 512}, {"dish", 10, 10, 4, 200, 100},
      {"surface-and-stars", 11, 16, 4, 250, 0}, {"surface-and-stars-turned", 11, 16, 4, 250, 160},
  };
  for (const Shot& shot : shots) {
    engine::Engine e;
    e.geometry = engine::geometry_for_choice(shot.choice);
    const int width = e.geometry.width, height = e.geometry.height;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height + 4096, 0xEE);
    e.frame_buffer = frame.data();
    LookMaps* m = &maps;
    e.maps.light_map = m->banded.data();
    e.maps.texture = shot.first >= 13 || shot.last >= 13 ? m->stars.data() : shot.first <= 4 ? m->plates.data() : m->chequer.data();
    e.maps.third_texture = m->eye.data();
    e.maps.second_texture = m->surface.data();
    e.maps.bump_column_map = m->bump_columns.data();
    e.maps.bump_row_map = m->bump_rows.data();
    const bool pair = shot.first == 0;
    if (pair) {
      e.maps.texture = m->radial.data();
      e.maps.second_texture = m->radial_high.data();
      e.poses[0] = {0, 0, 0, 256, shot.turn, 0};
      e.poses[1] = {0, -22000, 0, 256, static_cast<std::uint16_t>((754 + shot.turn) & 0x3FF), 0};
      e.face_style[1] = 2;
      engine::apply_face_style(e, 1);
    }
    for (int k = 2; k <= 4; ++k) e.poses[k] = {0, 0, 0, 40, shot.turn, 30};
    e.poses[5] = {0, 0, 10000, 0, 0, 0};
    e.poses[7] = {0, 0, 0, 160, static_cast<std::uint16_t>((512 + shot.turn) & 0x3FF), 0};
    for (int k : {8, 9}) {
      e.face_style[k] = 2;
      engine::apply_face_style(e, k);
      engine::scale_object(e, k, 7, true);
      e.poses[k] = {static_cast<std::int16_t>(k == 8 ? 4000 : -4000), 1500, -6500, 0,
                    static_cast<std::uint16_t>((512 + shot.turn) & 0x3FF), 0};
    }
    e.face_style[5] = 2;
    engine::apply_face_style(e, 5);
    engine::scale_object(e, 5, 4, false);
    e.poses[10] = {0, 0, 0, 60, shot.turn, 0};
    e.poses[11] = {1500, -1750, 2500, 256, static_cast<std::uint16_t>(256 + shot.turn / 4), 40};
    e.poses[12] = {-1500, 0, -11000, 256, static_cast<std::uint16_t>(256 + shot.turn / 4), 40};
    for (int k : {11, 12}) {
      e.face_style[k] = 3;
      engine::apply_face_style(e, k);
    }
    e.poses[13] = {0, 32700, 0, static_cast<std::uint16_t>(256 + shot.turn), 0, 0};
    e.poses[14] = {0, -32700, 0, static_cast<std::uint16_t>(256 + shot.turn), 0, 0};
    e.poses[15] = {-32700, 0, 0, 0, static_cast<std::uint16_t>(256 + shot.turn), 0};
    e.poses[16] = {32700, 0, 0, 0, static_cast<std::uint16_t>(256 + shot.turn), 0};
    e.first_object = shot.first, e.last_object = shot.last;
    engine::select_objects(e);
    e.render_mode = shot.mode;
    e.view_distance = shot.view_distance;
    NoFrameEnd end;
    engine::render_frame(e, end);
    const auto& colours = shot.last >= 13 ? m->star_colours : shot.first <= 4 ? m->plate_colours : m->skull_colours;
    write_look(dir + "/" + shot.name + ".png", frame, width, height, pair, colours, m->surface_colours);
  }
  SUCCEED() << "see " << dir;
}

}  // namespace
