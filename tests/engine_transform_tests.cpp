#include <gtest/gtest.h>

#include <cstdint>

#include "engine/engine.h"
#include "engine/transform.h"

namespace {

using namespace engine;

TEST(Rotation, TheZeroPoseIsNotQuiteTheIdentityBecauseSin0IsMinus38) {
  const Rotation r = build_rotation(build_cos_table(), ObjectPose{});
  using Row = std::array<std::int32_t, 3>;
  EXPECT_EQ(r.m[0], (Row{31765, 37, -38}));
  EXPECT_EQ(r.m[1], (Row{-38, 31765, 37}));
  EXPECT_EQ(r.m[2], (Row{38, -38, 31765}));
  EXPECT_EQ(r.pair[0], (31765 * 37) >> 15);
  EXPECT_EQ(r.pair[2], (38 * -38) >> 15);
}

TEST(Rotation, AnglesAboveATurnReadTheTableAsTheirLow10Bits) {
  const CosTable table = build_cos_table();
  const Rotation masked = build_rotation(table, {0, 0, 0, 1024 + 100, 2048 + 7, 0xFFFF});
  const Rotation plain = build_rotation(table, {0, 0, 0, 100, 7, 1023});
  EXPECT_EQ(masked.m, plain.m);
}

TEST(Rotation, AQuarterTurnAboutZTakesXToRows) {
  // Rz(256): the x axis goes to +y (screen rows), with the table's gains.
  const CosTable table = build_cos_table();
  const Rotation r = build_rotation(table, {0, 0, 0, 0, 0, 256});
  EXPECT_NEAR(rotate_row(r, 0, 16000, 0, 0), 0, 40);
  EXPECT_NEAR(rotate_row(r, 1, 16000, 0, 0), 16000 * 0.969, 40);
}

TEST(Rotation, PairedRowsDifferFromTheDirectSumByAFewUnits) {
  const CosTable table = build_cos_table();
  for (ObjectPose pose : {ObjectPose{0, 0, 0, 100, 200, 300}, ObjectPose{0, 0, 0, 900, 13, 511}}) {
    const Rotation r = build_rotation(table, pose);
    for (auto v : {std::array<std::int32_t, 3>{16350, -9000, 4000}, {-32000, 20000, 31500}, {0, 0, -16350}}) {
      for (int row = 0; row < 3; ++row) {
        const std::int64_t direct =
            (std::int64_t{r.m[row][0]} * v[0] + std::int64_t{r.m[row][1]} * v[1] + std::int64_t{r.m[row][2]} * v[2]) >> 15;
        EXPECT_NEAR(rotate_row(r, row, v[0], v[1], v[2]), direct, 4) << row;
      }
    }
  }
}

PublishedGeometry geometry(int choice) { return geometry_for_choice(choice); }

TEST(Projection, DividesByDepthThenStretchesFromThe320By200Screen) {
  struct Case { const char* what; int choice; std::int32_t view_distance, x, y; std::int16_t depth, row, column; };
  const Case cases[] = {
      {"15000 at distance 150", 1, 150, 15000, 0, 0, 100, 260},
      {"the same at 640x480, sx 0x200", 2, 150, 15000, 0, 0, 240, 520},
      {"a row at 640x480, sy 0x266", 2, 150, 0, 15000, 0, 240 + 239, 320},
      {"depth -2 x distance: undivided", 1, 150, 7, -3, -300, 97, 167},
      {"negative columns floor", 2, 150, -15000, 0, 0, 240, 120},
      {"depth halves before it is added", 1, 100, 3000, 0, 100, 100, 160 + 20},
  };
  for (const Case& c : cases) {
    const ScreenPoint p = project(geometry(c.choice), c.view_distance, c.x, c.y, c.depth);
    EXPECT_TRUE(p.row == c.row && p.column == c.column) << c.what << ": " << p.row << "," << p.column;
  }
}

TEST(Projection, LargeCoordinatesWrapIn32BitsInsteadOfOverflowing) {
  // At 1280x1024 a row of 10000 times 256 times 0x51E passes 2^31; the product wraps, shifted unsigned.
  const ScreenPoint p = project(geometry(5), 0, 0, 10000, 0);
  const std::uint32_t product = static_cast<std::uint32_t>(10000u * 256u * 0x51Eu);
  EXPECT_EQ(p.row, static_cast<std::int16_t>(static_cast<std::int16_t>(product >> 16) + 512));
}

TEST(Shade, FacingTheLightIs130AwayIs2AndSideOnIs66) {
  struct Case { std::int16_t n1, n2, n3; std::int16_t shade; };
  for (Case c : {Case{168, 168, -84, 130}, {-168, -168, 84, 2}, {178, -178, 0, 66}, {0, 0, 0, 66}}) {
    TurnedNormal n{c.n1, c.n2, c.n3, 0};
    n.length = static_cast<std::int16_t>(isqrt16(static_cast<std::uint16_t>(c.n1 * c.n1 + c.n2 * c.n2 + c.n3 * c.n3)));
    EXPECT_EQ(shade_of(n), c.shade) << c.n1 << "," << c.n2 << "," << c.n3;
  }
}

TEST(EnvironmentCoordinates, AreCentredAt256AndReachTheMapsEdgesSideOn) {
  struct Case { std::int16_t n, length, coordinate; };
  for (Case c : {Case{0, 250, 256}, {250, 250, 512}, {-250, 250, 0}, {125, 250, 384}, {-1, 250, 255}, {-1, 300, 256}, {5, 0, 256}})
    EXPECT_EQ(environment_coordinate(c.n, c.length), c.coordinate) << c.n << "/" << c.length;
}

TEST(TurnedNormal, ShipLengthNormalsComeOutAbout250Long) {
  const CosTable table = build_cos_table();
  const Rotation r = build_rotation(table, {0, 0, 0, 300, 77, 5});
  const TurnedNormal n = turn_normal(r, {0, 0, 32700});
  EXPECT_NEAR(n.length, 245, 8);
  // Pointing at the viewer (model +z) makes the stored z negative: depth grows away from the viewer.
  const TurnedNormal toward = turn_normal(build_rotation(table, {}), {0, 0, 32700});
  EXPECT_LT(toward.n3, -230);
}

// One vertex of object 0 with the given model data.
Engine one_vertex(Vector3 position, Vector3 normal, TextureCoord texture) {
  Mesh mesh;
  mesh.positions = {position};
  mesh.normals = {normal};
  mesh.texture_coords = {texture};
  mesh.vertex_ranges[0] = {0, 0};
  Engine engine{mesh};
  select_objects(engine);
  return engine;
}

TEST(Vertices, EachModeLoadsAndTransformsTheWordsItUses) {
  for (std::uint16_t mode = 1; mode <= 5; ++mode) {
    Engine engine = one_vertex({1000, 2000, 300}, {0, 0, 32700}, {77, 99});
    engine.render_mode = mode;
    engine.view_distance = 200;
    engine.vertex_slots[0].w.fill(-1234);
    load_vertices(engine);
    const auto loaded = engine.vertex_slots[0].w;
    EXPECT_EQ(loaded[0], 1000);
    EXPECT_EQ(loaded[3], mode == 3 ? 77 : 0) << mode;
    EXPECT_EQ(loaded[5], mode == 3 ? -1234 : 32700) << mode;
    EXPECT_EQ(loaded[6], mode >= 4 ? 77 : -1234) << mode;
    transform_vertices(engine);
    const auto& w = engine.vertex_slots[0].w;
    const Rotation r = build_rotation(engine.cos_table, {});
    const auto depth = static_cast<std::int16_t>(-rotate_row(r, 2, 1000, 2000, 300) >> 7);
    const ScreenPoint p = project(engine.geometry, 200, rotate_row(r, 0, 1000, 2000, 300), rotate_row(r, 1, 1000, 2000, 300), depth);
    EXPECT_TRUE(w[slot_row] == p.row && w[slot_column] == p.column && w[slot_depth] == depth) << mode;
    if (mode == 3) {
      EXPECT_TRUE(w[3] == 77 && w[4] == 99);
    } else if (mode == 1) {
      EXPECT_EQ(w[slot_shade], shade_of(turn_normal(r, {0, 0, 32700})));
    } else {
      EXPECT_EQ(w[slot_env_u], 255);  // the zero pose's -38 tips the normal by one texel
      EXPECT_EQ(w[slot_env_v], 256);
      EXPECT_EQ(w[slot_texture_u], mode >= 4 ? 77 : -1234);
    }
  }
}

TEST(Vertices, OffsetsMoveTheModelBeforeItIsTurned) {
  // A half turn about y after an x offset of 1000 puts the point on the other side of the view axis.
  Engine engine = one_vertex({0, 0, 0}, {0, 0, 32700}, {0, 0});
  engine.render_mode = 3;
  engine.view_distance = 100;
  engine.poses[0] = {1000, 0, 0, 0, 512, 0};
  load_vertices(engine);
  transform_vertices(engine);
  EXPECT_NEAR(engine.vertex_slots[0].w[slot_column], 160 - 1000 * 0.95 / 100, 1);
}

// The pass that loads and turns at once must leave every slot word as the two passes do, in every
// mode (each mode leaves some words as they were), whether it runs over the whole selection or in
// ranges that cut objects apart, as the lanes run it.
TEST(Vertices, OnePassLeavesTheSlotsAsLoadingThenTurningDoes) {
  for (std::uint16_t mode = 1; mode <= 5; ++mode) {
    for (const int pieces : {1, 3}) {
      Engine two_passes;
      two_passes.first_object = 2, two_passes.last_object = 6;
      select_objects(two_passes);
      two_passes.render_mode = mode;
      two_passes.view_distance = 180;
      for (int k = 2; k <= 6; ++k)
        two_passes.poses[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(300 * k), -200, 900,
                                                         static_cast<std::uint16_t>(90 * k), 300, 40};
      for (std::size_t v = 0; v < two_passes.vertex_slots.size(); ++v)
        two_passes.vertex_slots[v].w.fill(static_cast<std::int16_t>(v * 7 - 5000));
      Engine one_pass = two_passes;
      ASSERT_TRUE(loads_in_one_pass(one_pass));
      load_vertices(two_passes);
      transform_vertices(two_passes);
      const Selection& s = one_pass.selection;
      const int count = s.last_vertex - s.first_vertex + 1;
      for (int piece = 0; piece < pieces; ++piece)
        load_and_transform_vertices(one_pass, s.first_vertex + count * piece / pieces,
                                    s.first_vertex + count * (piece + 1) / pieces - 1);
      for (std::size_t v = 0; v < one_pass.vertex_slots.size(); ++v)
        ASSERT_EQ(one_pass.vertex_slots[v].w, two_passes.vertex_slots[v].w)
            << "mode " << mode << ", " << pieces << " pieces, vertex " << v;
    }
  }
}

// The one pass stands in only where the selection is the selected objects' vertices.
TEST(Vertices, OnePassIsRefusedForASelectionThatIsNotTheObjects) {
  Engine engine;
  engine.first_object = 2, engine.last_object = 4;
  select_objects(engine);
  engine.render_mode = 4;
  EXPECT_TRUE(loads_in_one_pass(engine));
  engine.last_object = 5;  // selection left from before
  EXPECT_FALSE(loads_in_one_pass(engine));
  engine.last_object = 4;
  engine.render_mode = 6;
  EXPECT_FALSE(loads_in_one_pass(engine));
}

}  // namespace
