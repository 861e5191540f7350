#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/synthetic_mesh.h"
#include "engine/transform.h"
#include "lanes_in_turn.h"

namespace {

using namespace engine;

TEST(DepthKeys, AreAQuarterOfTheCornersDepthSumFloored) {
  Mesh mesh;
  mesh.positions.resize(3);
  mesh.faces = {{0, 1, 2, 1}};
  Engine engine{mesh};
  engine.selection = {0, 2, 0, 0};
  engine.vertex_slots[0].w[slot_depth] = -7;
  engine.vertex_slots[1].w[slot_depth] = 2;
  engine.vertex_slots[2].w[slot_depth] = 0;
  compute_depth_keys(engine);
  EXPECT_EQ(engine.depth_keys[0], -2);  // -5 >> 2
  engine.vertex_slots[0].w[slot_depth] = 30000;
  engine.vertex_slots[1].w[slot_depth] = 30000;
  compute_depth_keys(engine);
  EXPECT_EQ(engine.depth_keys[0], 15000);  // the sum is 32-bit
}

struct CountingFrameEnd : FrameEnd {
  std::string calls;
  void present() override { calls += "p"; }
  void wait_retrace() override { calls += "w"; }
  void check_keys() override { calls += "k"; }
};

// A frame buffer for an engine at one of the five resolutions, with a guard past its end.
struct Screen {
  PublishedGeometry geometry;
  std::vector<std::uint8_t> bytes;
  static constexpr std::uint8_t untouched = 0xEE;
  explicit Screen(int choice)
      : geometry(geometry_for_choice(choice)),
        bytes(static_cast<std::size_t>(geometry.width) * geometry.height + 4096, untouched) {}
  void attach(Engine& engine) {
    engine.geometry = geometry;
    engine.frame_buffer = bytes.data();
  }
  std::uint8_t at(int row, int column) const { return bytes[static_cast<std::size_t>(row) * geometry.width + column]; }
  int drawn() const {
    int n = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(geometry.width) * geometry.height; ++i) n += bytes[i] != untouched;
    return n;
  }
  bool guard_intact() const {
    for (std::size_t i = static_cast<std::size_t>(geometry.width) * geometry.height; i < bytes.size(); ++i)
      if (bytes[i] != untouched) return false;
    return true;
  }
};

// One triangle of object 0 facing the viewer: clockwise on screen from A (top left) to B (top
// right) to C (bottom), or counter-clockwise when reversed.
Engine one_face(bool clockwise) {
  Mesh mesh;
  mesh.positions = {{-3000, -3000, 0}, {3000, -3000, 0}, {0, 3000, 0}};
  mesh.normals = {{0, 0, 32700}, {0, 0, 32700}, {0, 0, 32700}};
  mesh.texture_coords = {{10, 10}, {20, 10}, {15, 20}};
  mesh.faces = {clockwise ? FaceRecord{0, 1, 2, 1} : FaceRecord{0, 2, 1, 1}};
  mesh.vertex_ranges[0] = {0, 2};
  mesh.face_ranges[0] = {0, 0};
  Engine engine{mesh};
  engine.view_distance = 100;
  select_objects(engine);
  return engine;
}

TEST(RenderFrame, ModesOutsideOneToFiveNeitherDrawNorPresent) {
  for (std::uint16_t mode : {0, 6, 0xFFFF}) {
    Engine engine = one_face(true);
    Screen screen(1);
    screen.attach(engine);
    engine.render_mode = mode;
    CountingFrameEnd end;
    render_frame(engine, end);
    EXPECT_EQ(end.calls, "") << mode;
    EXPECT_EQ(screen.drawn(), 0) << mode;
  }
}

// The frame starts as its background whether or not it draws, on one thread and in parts.
TEST(RenderFrame, AGivenBackgroundIsCopiedEvenWhereNothingIsDrawn) {
  test_support::LanesInTurn three_lanes(3);
  for (platform::PartRunner* runner : {static_cast<platform::PartRunner*>(nullptr),
                                       static_cast<platform::PartRunner*>(&three_lanes)}) {
    for (std::uint16_t mode : {0, 1}) {
      Engine engine = one_face(false);  // facing away: mode 1 draws no pixel either
      Screen screen(5);
      screen.attach(engine);
      engine.part_runner = runner;
      engine.render_mode = mode;
      std::vector<std::uint8_t> background(screen.bytes.size() - 4096);
      for (std::size_t i = 0; i < background.size(); ++i) background[i] = static_cast<std::uint8_t>(i % 251);
      CountingFrameEnd end;
      render_frame(engine, end, background.data());
      EXPECT_TRUE(std::equal(background.begin(), background.end(), screen.bytes.begin()))
          << "mode " << mode << (runner ? ", in parts" : ", one thread");
      EXPECT_TRUE(screen.guard_intact()) << "mode " << mode;
    }
  }
}

TEST(RenderFrame, DrawsThenPresentsWaitsAndChecksTheKeysOnce) {
  Engine engine = one_face(true);
  Screen screen(1);
  screen.attach(engine);
  engine.render_mode = 1;
  CountingFrameEnd end;
  render_frame(engine, end);
  EXPECT_EQ(end.calls, "pwk");
  EXPECT_GT(screen.drawn(), 1000);
  EXPECT_TRUE(screen.guard_intact());
}

TEST(RenderFrame, SkipsFacesThatRunCounterClockwiseOnScreen) {
  Engine engine = one_face(false);
  Screen screen(1);
  screen.attach(engine);
  engine.render_mode = 1;
  CountingFrameEnd end;
  render_frame(engine, end);
  EXPECT_EQ(screen.drawn(), 0);
  EXPECT_EQ(end.calls, "pwk");
}

TEST(RenderFrame, PassesFacesWithoutAreaToTheFiller) {
  Mesh mesh;
  mesh.positions = {{-3000, 0, 0}, {0, 0, 0}, {3000, 0, 0}};
  mesh.normals.assign(3, {0, 0, 32700});
  mesh.texture_coords.assign(3, {0, 0});
  mesh.faces = {{0, 1, 2, 1}};
  mesh.vertex_ranges[0] = {0, 2};
  mesh.face_ranges[0] = {0, 0};
  Engine engine{mesh};
  select_objects(engine);
  engine.view_distance = 100;
  engine.render_mode = 1;
  Screen screen(1);
  screen.attach(engine);
  CountingFrameEnd end;
  render_frame(engine, end);  // reaches the filler, which finds no rows
  EXPECT_EQ(screen.drawn(), 0);
}

// Constant maps, so that the pixel tells which maps a face was drawn with.
struct ConstantMaps {
  std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(map_bytes, 10);
  std::vector<std::uint8_t> second = std::vector<std::uint8_t>(map_bytes, 20);
  std::vector<std::uint8_t> third = std::vector<std::uint8_t>(map_bytes, 30);
  std::vector<std::uint8_t> light = std::vector<std::uint8_t>(map_bytes, 100);
  std::vector<std::uint8_t> zero = std::vector<std::uint8_t>(map_bytes, 0);
  void attach(Engine& e) {
    e.maps = {texture.data(), light.data(), second.data(), third.data(), nullptr, zero.data(), zero.data()};
  }
};

TEST(RenderFrame, PicksFillerAndMapsByModeAndStyle) {
  struct Case { std::uint16_t mode, style; int pixel; };
  const Case cases[] = {
      {2, 1, 10},  {2, 2, 20},  {2, 3, 20},         // environment texture: texture for style 1, else second
      {3, 1, 10},  {3, 2, 10},                      // texture coordinates, texture only
      {4, 1, 110}, {4, 2, 130}, {4, 3, 20},         // light + texture, light + third, second alone
      {4, 7, 130}, {5, 1, 110}, {5, 2, 110},        // any other style is like 2; mode 5 ignores styles
  };
  for (const Case& c : cases) {
    Engine engine = one_face(true);
    ConstantMaps maps;
    maps.attach(engine);
    const MapSlots before = engine.maps;
    engine.face_style[0] = static_cast<std::uint8_t>(c.style);
    apply_face_style(engine, 0);
    engine.render_mode = c.mode;
    Screen screen(1);
    screen.attach(engine);
    CountingFrameEnd end;
    render_frame(engine, end);
    EXPECT_EQ(screen.at(100, 160), c.pixel) << "mode " << c.mode << " style " << c.style;
    EXPECT_EQ(engine.maps.texture, before.texture);
  }
}

TEST(RenderFrame, Mode1ShadesWithTheInterpolatedLight) {
  Engine engine = one_face(true);
  engine.render_mode = 1;
  Screen screen(1);
  screen.attach(engine);
  CountingFrameEnd end;
  render_frame(engine, end);
  // Normals at the viewer (0, 0, 1) against the light (2, 2, -1)/3 are about a third lit: 66 + 64/3.
  EXPECT_NEAR(screen.at(100, 160), 87, 2);
}

// Spheres in front of the viewer: object 0 in the middle, 1 and 2 to the sides and farther back.
Engine three_spheres() {
  Engine engine{synthetic_spheres(build_cos_table(), 3, 8, 16)};
  engine.first_object = 0, engine.last_object = 2;
  select_objects(engine);
  engine.view_distance = 300;
  engine.poses[1] = {-20000, 0, -8000, 100, 200, 0};
  engine.poses[2] = {20000, 3000, -8000, 0, 300, 50};
  return engine;
}

TEST(RenderFrame, SpheresInEveryModeAndResolutionCoverAroundDiscsAndStayInTheFrame) {
  for (int choice : {1, 5}) {
    for (std::uint16_t mode = 1; mode <= 5; ++mode) {
      Engine engine = three_spheres();
      ConstantMaps maps;
      maps.attach(engine);
      engine.render_mode = mode;
      Screen screen(choice);
      screen.attach(engine);
      CountingFrameEnd end;
      render_frame(engine, end);
      const int w = screen.geometry.width, h = screen.geometry.height;
      EXPECT_TRUE(screen.guard_intact());
      EXPECT_NE(screen.at(h / 2, w / 2), Screen::untouched) << choice << "/" << mode;  // centre of object 0
      EXPECT_EQ(screen.at(0, 0), Screen::untouched);
      EXPECT_EQ(screen.at(h - 1, w - 1), Screen::untouched);
      // Object 0's disc: its radius is about 16350 * 0.95 / 300 = 52 virtual pixels.
      const double disc = 3.14159 * 52 * 52 * (w / 320.0) * (h / 200.0);
      EXPECT_GT(screen.drawn(), disc) << choice << "/" << mode;
      EXPECT_LT(screen.drawn(), 3.3 * disc) << choice << "/" << mode;
    }
  }
}

// Undrawn pixels whose four neighbours are all drawn: a hole in a closed surface.
int holes(const Screen& screen) {
  const int w = screen.geometry.width, h = screen.geometry.height;
  int n = 0;
  for (int r = 1; r + 1 < h; ++r)
    for (int c = 1; c + 1 < w; ++c)
      n += screen.at(r, c) == Screen::untouched && screen.at(r - 1, c) != Screen::untouched &&
           screen.at(r + 1, c) != Screen::untouched && screen.at(r, c - 1) != Screen::untouched &&
           screen.at(r, c + 1) != Screen::untouched;
  return n;
}

TEST(RenderFrame, ClosedSpheresShowAtMostARareSinglePixelGap) {
  // Where a long edge restarts from a truncated whole number at its middle row, it can end two
  // columns short of its neighbour's short edge: the edge rules leave such one-pixel gaps, rarely.
  // Anything more is a real fault of the edges.
  int total = 0;
  for (int choice = 1; choice <= 5; ++choice) {
    for (int turn = 0; turn < 1024; turn += 97) {
      Engine engine = three_spheres();
      engine.poses[0].angle_y = static_cast<std::uint16_t>(turn);
      engine.poses[0].angle_x = static_cast<std::uint16_t>(turn * 3 & 0x3FF);
      engine.render_mode = 1;
      Screen screen(choice);
      screen.attach(engine);
      CountingFrameEnd end;
      render_frame(engine, end);
      EXPECT_LE(holes(screen), 4) << "choice " << choice << " turn " << turn;
      total += holes(screen);
    }
  }
  EXPECT_LE(total, 10);
}

TEST(RenderFrame, DrawsAboutHalfOfAClosedSpheresFacesAndTheFarSideNever) {
  Engine engine = three_spheres();
  engine.first_object = engine.last_object = 0;
  select_objects(engine);
  engine.render_mode = 1;
  Screen screen(1);
  screen.attach(engine);
  load_vertices(engine);
  transform_vertices(engine);
  int front = 0, total = 0;
  for (const FaceRecord& f : engine.mesh.faces) {
    if (&f - engine.mesh.faces.data() > engine.selection.last_face) break;
    const auto& a = engine.vertex_slots[f.vertex_a].w;
    const auto& b = engine.vertex_slots[f.vertex_b].w;
    const auto& c = engine.vertex_slots[f.vertex_c].w;
    const int cross = (b[slot_column] - a[slot_column]) * (c[slot_row] - a[slot_row]) -
                      (c[slot_column] - a[slot_column]) * (b[slot_row] - a[slot_row]);
    const int depth = a[slot_depth] + b[slot_depth] + c[slot_depth];
    if (cross >= 0) {
      ++front;
      EXPECT_LT(depth, 3 * 60) << "a drawn face lies on the far side";
    }
    ++total;
  }
  // Seen from a finite distance a little less than half of a sphere faces the viewer.
  EXPECT_GT(front, total * 3 / 10);
  EXPECT_LE(front, total / 2);
}

TEST(RenderFrame, SortsTheSelectionByDepthAndStartsTheNextFrameFromThatOrder) {
  Engine engine = three_spheres();
  engine.render_mode = 1;
  Screen screen(1);
  screen.attach(engine);
  CountingFrameEnd end;
  render_frame(engine, end);
  for (int i = engine.selection.first_face + 1; i <= engine.selection.last_face; ++i)
    ASSERT_LE(engine.depth_keys[i - 1], engine.depth_keys[i]);
  // Nothing puts the records back between frames: the next frame's keys, before its sort, are in order.
  load_vertices(engine);
  transform_vertices(engine);
  compute_depth_keys(engine);
  for (int i = engine.selection.first_face + 1; i <= engine.selection.last_face; ++i)
    ASSERT_LE(engine.depth_keys[i - 1], engine.depth_keys[i]);
}

// A different pattern in every map mode 5 reads, the bump offsets in their 0..120.
struct BumpSlotMaps {
  static std::vector<std::uint8_t> pattern(std::uint32_t seed, std::uint32_t limit = 256) {
    std::vector<std::uint8_t> map(map_bytes);
    for (std::uint32_t i = 0; i < map_bytes; ++i) map[i] = static_cast<std::uint8_t>(((i * seed) ^ (i >> 9)) % limit);
    return map;
  }
  std::vector<std::uint8_t> texture = pattern(2654435761u), light = pattern(40503u),
                            columns = pattern(2246822519u, 121), rows = pattern(3266489917u, 121),
                            other = pattern(97u, 121);
  void attach(Engine& e) {
    e.maps = {texture.data(), light.data(), nullptr, nullptr, nullptr, columns.data(), rows.data()};
  }
};

TEST(RenderFrame, Mode5DrawsWithThePackedTexelsOnlyWhileTheSlotsHoldTheMapsTheyWereMadeFrom) {
  BumpSlotMaps maps;
  using Change = void (*)(MapSlots&, BumpSlotMaps&);
  // Spheres at 640x480 with the maps of `maps`, packed first or not, the slots then changed.
  auto frame = [&maps](bool packed, Change change) {
    Engine engine = three_spheres();
    maps.attach(engine);
    engine.render_mode = 5;
    if (packed) build_bump_texels(engine);
    change(engine.maps, maps);
    Screen screen(2);
    screen.attach(engine);
    CountingFrameEnd end;
    render_frame(engine, end);
    return screen.bytes;
  };
  struct Case { const char* change; Change apply; };
  const Case cases[] = {
      {"none", [](MapSlots&, BumpSlotMaps&) {}},
      {"texture", [](MapSlots& s, BumpSlotMaps& m) { s.texture = m.other.data(); }},
      {"column map", [](MapSlots& s, BumpSlotMaps& m) { s.bump_column_map = m.other.data(); }},
      {"row map", [](MapSlots& s, BumpSlotMaps& m) { s.bump_row_map = m.other.data(); }},
      {"light map", [](MapSlots& s, BumpSlotMaps& m) { s.light_map = m.other.data(); }},
  };
  const auto unchanged = frame(false, cases[0].apply);
  for (const Case& c : cases) {
    const auto four_maps = frame(false, c.apply);
    EXPECT_TRUE(four_maps == frame(true, c.apply)) << "slot changed: " << c.change;
    if (&c != &cases[0]) {
      EXPECT_FALSE(four_maps == unchanged) << "slot changed: " << c.change;
    }
  }
  // A texture rewritten in place after packing still draws as packed (whoever rewrites a map
  // packs again): the frames that matched above came from the words.
  Engine engine = three_spheres();
  maps.attach(engine);
  engine.render_mode = 5;
  build_bump_texels(engine);
  std::copy(maps.other.begin(), maps.other.end(), maps.texture.begin());
  Screen screen(2);
  screen.attach(engine);
  CountingFrameEnd end;
  render_frame(engine, end);
  EXPECT_TRUE(screen.bytes == unchanged);
}

}  // namespace
