/*
 * Checks the mesh store's byte layout and the operations that work on ranges of its objects:
 * selecting, restyling, scaling, and saving and restoring faces. The tests share a synthetic mesh
 * of 17 objects stored back to back, so the literal indices are running sums of its two count
 * tables. Ranges are inclusive at both ends, and a run of consecutive objects is one unbroken span
 * of vertices and faces. Sorting reorders the face records themselves, which is why a subset's
 * faces must be saved before a wider sort and restored after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "engine/mesh.h"
#include "engine/mesh_data.h"
#include "engine/render.h"

namespace {

using namespace engine;

// A store with the shipped object table's vertex and face counts; positions, normals and texture
// coordinates are numbered so that every value is traceable, and each face names its own object's
// first vertices.
Mesh object_table_mesh() {
  // These add up to 4924 vertices, and the face counts below to 9572. Changing any count shifts
  // the start of every later object and with it the literal indices in the tests.
  static constexpr int vertices[object_count] = {730, 276, 130, 286, 290, 130, 130, 488, 130,
                                                 130, 410, 134, 28,  408, 408, 408, 408};
  static constexpr int faces[object_count] = {1420, 532, 256, 568, 576, 256, 256, 914, 256,
                                              256,  718, 264, 52,  812, 812, 812, 812};
  Mesh mesh;
  for (int k = 0; k < object_count; ++k) {
    const int first_vertex = static_cast<int>(mesh.positions.size());
    const int first_face = static_cast<int>(mesh.faces.size());
    for (int i = 0; i < vertices[k]; ++i) {
      // The running vertex number, at most 4923, so it and its negative both fit in 16 bits.
      const auto n = static_cast<std::int16_t>(mesh.positions.size());
      mesh.positions.push_back({n, static_cast<std::int16_t>(-n), static_cast<std::int16_t>(k)});
      mesh.normals.push_back({static_cast<std::int16_t>(k), n, 32700});
      mesh.texture_coords.push_back({static_cast<std::int16_t>(i % 513), static_cast<std::int16_t>(k)});
    }
    for (int i = 0; i < faces[k]; ++i) {
      // Subtracting 2 leaves room for the two following vertices. Object 12 has 28 vertices, so
      // the remainder is at most 25 and the face ends at its vertex 27, the last one.
      const auto v = static_cast<std::uint16_t>(first_vertex + i % (vertices[k] - 2));
      mesh.faces.push_back({v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2), 1});
    }
    // Taken after the object's records are pushed, so size() - 1 is its own last index. Object 12
    // gets vertices 3264 to 3291.
    mesh.vertex_ranges[k] = {static_cast<std::int16_t>(first_vertex), static_cast<std::int16_t>(mesh.positions.size() - 1)};
    mesh.face_ranges[k] = {static_cast<std::int16_t>(first_face), static_cast<std::int16_t>(mesh.faces.size() - 1)};
  }
  return mesh;
}

// The size is 136 bytes for two sets of 17 four-byte ranges, 4924 * 6 for positions, 9572 * 8 for
// faces, 4924 * 4 for texture coordinates and 4924 * 6 for normals.
TEST(StoredMesh, LayoutIs155496BytesAndReadsBackUnchanged) {
  const Mesh mesh = object_table_mesh();
  ASSERT_EQ(mesh.positions.size(), stored_vertex_count);
  ASSERT_EQ(mesh.faces.size(), stored_face_count);
  const std::vector<std::uint8_t> bytes = stored_layout(mesh);
  ASSERT_EQ(bytes.size(), 155496u);
  // Block order: the ranges, then positions, faces, texture coordinates, normals.
  EXPECT_EQ(bytes[4 * 12], 0xC0);  // vertex_ranges[12].first = 3264 = 0x0CC0
  EXPECT_EQ(bytes[4 * 12 + 1], 0x0C);
  // Skips the ranges and positions. A face is three 16-bit vertex numbers followed by its style,
  // so the style lies 6 bytes into each 8-byte record.
  const std::size_t faces_at = 136 + 4924 * 6;
  EXPECT_EQ(bytes[faces_at + 8 * 5 + 6], 1);  // the style word of face 5
  const auto parsed = parse_stored_mesh(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(stored_layout(*parsed), bytes);
  // Compares parsed fields with the source mesh directly, one from each of the last two blocks, as
  // the byte comparison alone never looks at them.
  EXPECT_EQ(parsed->texture_coords[1000].u, mesh.texture_coords[1000].u);
  EXPECT_EQ(parsed->normals[4923].y, mesh.normals[4923].y);
}

TEST(StoredMesh, RefusesBytesThatAreNotAWholeConsistentStore) {
  const std::vector<std::uint8_t> good = stored_layout(object_table_mesh());
  EXPECT_FALSE(parse_stored_mesh(good.data(), good.size() - 1));
  EXPECT_FALSE(parse_stored_mesh(nullptr, 0));
  std::vector<std::uint8_t> bad_face = good;
  // Overwrites the second vertex of face 0 with 0x133C, one past the last valid number, 4923.
  bad_face[136 + 4924 * 6 + 2] = 0x3C, bad_face[136 + 4924 * 6 + 3] = 0x13;  // vertex 4924 does not exist
  EXPECT_FALSE(parse_stored_mesh(bad_face.data(), bad_face.size()));
  std::vector<std::uint8_t> bad_range = good;
  // Face ranges start at byte 68, after the vertex ranges. This sets the last face of object 16 to
  // 0x7FFF, or 32767, where the store ends at 9571.
  bad_range[68 + 4 * 16 + 2] = 0xFF, bad_range[68 + 4 * 16 + 3] = 0x7F;  // face range past the faces
  EXPECT_FALSE(parse_stored_mesh(bad_range.data(), bad_range.size()));
}

TEST(StoredMesh, TheBuiltInStoreIsEitherAbsentOrWhole) {
  const Mesh mesh = built_in_mesh();
  // A build without the full store must yield an empty mesh, not a partial one, and the remaining
  // checks then have nothing to examine.
  if (stored_mesh_bytes != stored_mesh_size) {
    EXPECT_TRUE(mesh.positions.empty() && mesh.faces.empty());
    return;
  }
  ASSERT_EQ(mesh.positions.size(), stored_vertex_count);
  EXPECT_EQ(mesh.vertex_ranges[16].last, 4923);
  EXPECT_EQ(mesh.face_ranges[16].last, 9571);
}

TEST(Selection, TakesTheVertexAndFaceRangesOfTheFirstAndLastObjects) {
  Engine engine{object_table_mesh()};
  struct Case { int first, last; Selection expected; };
  // The case 7 to 9 spans 488 + 130 + 130 = 748 vertices from 1972, ending at 2719, and 914 + 256
  // + 256 = 1426 faces from 3864, ending at 5289.
  for (Case c : {Case{12, 12, {3264, 3291, 6272, 6323}}, {11, 16, {3130, 4923, 6008, 9571}},
                 {0, 0, {0, 729, 0, 1419}}, {7, 9, {1972, 2719, 3864, 5289}}}) {
    engine.first_object = c.first, engine.last_object = c.last;
    // The selection is derived from the two object numbers, so it has to be recomputed after they
    // change.
    select_objects(engine);
    const Selection& s = engine.selection;
    EXPECT_TRUE(s.first_vertex == c.expected.first_vertex && s.last_vertex == c.expected.last_vertex &&
                s.first_face == c.expected.first_face && s.last_face == c.expected.last_face)
        << c.first << ".." << c.last << ": " << s.first_vertex << ".." << s.last_vertex << ", " << s.first_face
        << ".." << s.last_face;
  }
}

TEST(FaceStyle, ApplyingObject1sStyleChangesItsFacesAndNoOthers) {
  Engine engine{object_table_mesh()};
  engine.face_style[1] = 2;
  apply_face_style(engine, 1);
  for (int i = 0; i < static_cast<int>(engine.mesh.faces.size()); ++i)
    ASSERT_EQ(engine.mesh.faces[i].style, (i >= 1420 && i <= 1951) ? 2 : 1) << i;
}

TEST(ScaleObject, DividesTowardZeroAndMirrorTurnsHalfAboutY) {
  Mesh mesh = object_table_mesh();
  // Vertices 1712 and 2460 are the first of objects 5 and 8. The mixed signs and remainders tell
  // truncation apart from rounding down.
  mesh.positions[1712] = {-16291, 16350, -7};
  mesh.positions[2460] = {-16291, 16350, -7};
  const Vector3 normal_before = mesh.normals[1712];
  Engine engine{mesh};
  scale_object(engine, 5, 4, false);
  scale_object(engine, 8, 7, true);
  const Vector3 five = engine.mesh.positions[1712], eight = engine.mesh.positions[2460];
  // -16291 / 4 is -4072.75 and becomes -4072, where an arithmetic shift would give -4073. With
  // divisor 7 and the mirror, x goes from -2327 to 2327 and z from -1 to 1, while y keeps its sign
  // at 2335.
  EXPECT_TRUE(five.x == -4072 && five.y == 4087 && five.z == -1) << five.x << "," << five.y << "," << five.z;
  EXPECT_TRUE(eight.x == 2327 && eight.y == 2335 && eight.z == 1) << eight.x << "," << eight.y << "," << eight.z;
  EXPECT_EQ(engine.mesh.positions[1711].x, 1711);  // object 4 untouched
  EXPECT_EQ(engine.mesh.normals[1712].z, normal_before.z);
  scale_object(engine, 5, 0, false);  // a zero divisor leaves the object as it is
  EXPECT_EQ(engine.mesh.positions[1712].x, -4072);
}

TEST(SavedFaces, RestoringAfterASortOfAWiderSelectionGivesTheSubsetItsOwnFacesBack) {
  Engine engine{object_table_mesh()};
  ASSERT_TRUE(save_object_faces(engine, 11, 12));
  const std::vector<FaceRecord> before(engine.mesh.faces.begin() + 6008, engine.mesh.faces.begin() + 6324);
  // A fixed seed keeps the order repeatable. Only 2000 different keys for 3564 faces means that
  // many of them tie.
  std::mt19937 random(7);
  for (int i = 6008; i <= 9571; ++i) engine.depth_keys[i] = static_cast<std::int16_t>(random() % 2000);
  sort_faces(engine, 6008, 9571);
  // Had the sort left these slots alone, the restore below would prove nothing.
  ASSERT_NE(std::vector<FaceRecord>(engine.mesh.faces.begin() + 6008, engine.mesh.faces.begin() + 6324), before);
  // Slot 7000 belongs to object 13: inside the sorted span but past the saved one, which ends at
  // 6323.
  const FaceRecord outside = engine.mesh.faces[7000];
  ASSERT_TRUE(restore_object_faces(engine, 11, 12));
  EXPECT_EQ(std::vector<FaceRecord>(engine.mesh.faces.begin() + 6008, engine.mesh.faces.begin() + 6324), before);
  EXPECT_EQ(engine.mesh.faces[7000], outside);  // slots outside the range stay as the sort left them
}

TEST(SavedFaces, ARangeLargerThanTheSaveAreaIsRefusedAndNothingMoves) {
  Engine engine{object_table_mesh()};
  ASSERT_TRUE(save_object_faces(engine, 7, 7));  // 914 records: exactly the area
  const auto area = engine.face_save_area;
  const auto faces = engine.mesh.faces;
  // Objects 0 and 1 together have 1420 + 532 = 1952 faces, more than the 914 the area holds. The
  // later refusals are for a reversed range and for object 17, one past the last.
  EXPECT_FALSE(save_object_faces(engine, 0, 1));
  EXPECT_FALSE(restore_object_faces(engine, 0, 1));
  EXPECT_FALSE(save_object_faces(engine, 12, 11));
  EXPECT_FALSE(save_object_faces(engine, 16, 17));
  // The area still holds the faces of object 7, so a refused call must decide before it writes
  // anything.
  EXPECT_EQ(engine.face_save_area, area);
  EXPECT_EQ(engine.mesh.faces, faces);
}

}  // namespace
