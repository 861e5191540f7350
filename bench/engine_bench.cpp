// The engine's hot paths: filler pixel rates, and whole frames of a synthetic object set beside the
// memory floor of the same frame size (one background copy plus one presentation copy).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/fillers.h"
#include "engine/math_tables.h"
#include "engine/render.h"
#include "engine/synthetic_mesh.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> pattern_map(std::uint32_t seed) {
  std::vector<std::uint8_t> map(map_bytes);
  for (std::uint32_t i = 0; i < map_bytes; ++i) map[i] = static_cast<std::uint8_t>(((i * seed) >> 7) & 15);
  return map;
}

struct Maps {
  std::vector<std::uint8_t> texture = pattern_map(2654435761u), light = pattern_map(40503u),
                            columns = pattern_map(2246822519u), rows = pattern_map(3266489917u);
  FillMaps fill() const { return {texture.data(), light.data(), columns.data(), rows.data()}; }
};

FillVertex corner(int row, int column, int u, int v, int u2, int v2) {
  return {static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), static_cast<std::int16_t>(u),
          static_cast<std::int16_t>(v), static_cast<std::int16_t>(u2), static_cast<std::int16_t>(v2)};
}

// One triangle of half a 1280x1024 frame per iteration; items are pixels.
template <typename Fill>
void fill_rate(benchmark::State& state, Fill fill) {
  const PublishedGeometry g = geometry_for_choice(5);
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(g.width) * g.height);
  const FillTarget target{frame.data(), g.width, g.height, g.right_bound};
  const Maps maps;
  const FillVertex a = corner(0, 0, 10, 10, 300, 20), b = corner(1023, 0, 40, 500, 20, 480),
                   c = corner(0, 1279, 500, 30, 480, 300);
  for (auto _ : state) {
    fill(target, maps.fill(), a, b, c);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (static_cast<std::int64_t>(g.width) * g.height / 2));
}

// 32 x 8 small triangles (about 21 pixels each, as a 3D object's faces are at 320x200) per iteration.
template <typename Fill>
void small_fill_rate(benchmark::State& state, Fill fill) {
  const PublishedGeometry g = geometry_for_choice(1);
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(g.width) * g.height);
  const FillTarget target{frame.data(), g.width, g.height, g.right_bound};
  const Maps maps;
  for (auto _ : state) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 32; ++c) {
        const int row = 10 + r * 20, column = 5 + c * 9;
        fill(target, maps.fill(), corner(row, column, 10, 10, 30, 20), corner(row + 7, column + 1, 40, 50, 20, 48),
             corner(row + 2, column + 7, 50, 30, 48, 30));
      }
    }
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256);
  state.SetLabel("items are triangles");
}
void BM_SmallTrianglesLitTextured(benchmark::State& state) { small_fill_rate(state, fill_lit_textured); }
BENCHMARK(BM_SmallTrianglesLitTextured);

void BM_FillGouraud(benchmark::State& state) {
  fill_rate(state, [](const FillTarget& t, const FillMaps&, const FillVertex& a, const FillVertex& b,
                      const FillVertex& c) { fill_gouraud(t, a, b, c); });
}
void BM_FillTextured(benchmark::State& state) {
  fill_rate(state, [](const FillTarget& t, const FillMaps& m, const FillVertex& a, const FillVertex& b,
                      const FillVertex& c) { fill_textured(t, m.texture, a, b, c); });
}
void BM_FillLitTextured(benchmark::State& state) { fill_rate(state, fill_lit_textured); }
void BM_FillBumpTextured(benchmark::State& state) { fill_rate(state, fill_bump_textured); }
BENCHMARK(BM_FillGouraud);
BENCHMARK(BM_FillTextured);
BENCHMARK(BM_FillLitTextured);
BENCHMARK(BM_FillBumpTextured);

// The display's end of a frame: one copy of the frame to the "screen", no waiting.
struct CopyFrameEnd : FrameEnd {
  const std::uint8_t* frame;
  std::uint8_t* screen;
  std::size_t bytes;
  CopyFrameEnd(const std::uint8_t* f, std::uint8_t* s, std::size_t n) : frame(f), screen(s), bytes(n) {}
  void present() override { std::memcpy(screen, frame, bytes); }
  void wait_retrace() override {}
  void check_keys() override {}
};

// About the skull scene's load: one large sphere of 896 faces and two of 256, divided by 4 as the
// eyes are, in front of it.
Engine synthetic_scene(std::uint16_t mode, const Maps& maps, const std::vector<std::uint8_t>& light) {
  Mesh mesh = synthetic_spheres(build_cos_table(), 3, 8, 16);
  Mesh big = synthetic_spheres(build_cos_table(), 1, 16, 28);
  // Object 0 becomes the big sphere; the small ones follow it as objects 1 and 2.
  const int offset = static_cast<int>(big.positions.size());
  for (int k = 1; k <= 2; ++k) {
    const IndexRange v = mesh.vertex_ranges[k], f = mesh.face_ranges[k];
    for (int i = v.first; i <= v.last; ++i) {
      big.positions.push_back(mesh.positions[i]);
      big.normals.push_back(mesh.normals[i]);
      big.texture_coords.push_back(mesh.texture_coords[i]);
    }
    const int first_face = static_cast<int>(big.faces.size());
    for (int i = f.first; i <= f.last; ++i) {
      FaceRecord r = mesh.faces[i];
      const int shift = offset - mesh.vertex_ranges[1].first;
      r.vertex_a = static_cast<std::uint16_t>(r.vertex_a + shift);
      r.vertex_b = static_cast<std::uint16_t>(r.vertex_b + shift);
      r.vertex_c = static_cast<std::uint16_t>(r.vertex_c + shift);
      big.faces.push_back(r);
    }
    big.vertex_ranges[k] = {static_cast<std::int16_t>(v.first - mesh.vertex_ranges[1].first + offset),
                            static_cast<std::int16_t>(v.last - mesh.vertex_ranges[1].first + offset)};
    big.face_ranges[k] = {static_cast<std::int16_t>(first_face), static_cast<std::int16_t>(big.faces.size() - 1)};
  }
  Engine engine{big};
  scale_object(engine, 1, 4, false);
  scale_object(engine, 2, 4, false);
  engine.first_object = 0, engine.last_object = 2;
  select_objects(engine);
  engine.render_mode = mode;
  engine.view_distance = 250;
  engine.poses[0] = {0, 0, 0, 100, 200, 0};
  engine.poses[1] = {-6000, -4000, 16000, 0, 300, 0};
  engine.poses[2] = {6000, -4000, 16000, 0, 700, 0};
  engine.maps = {const_cast<std::uint8_t*>(maps.texture.data()), const_cast<std::uint8_t*>(light.data()),
                 const_cast<std::uint8_t*>(light.data()), const_cast<std::uint8_t*>(maps.texture.data()),
                 nullptr, const_cast<std::uint8_t*>(maps.columns.data()), const_cast<std::uint8_t*>(maps.rows.data())};
  return engine;
}

// render_frame after a background copy, with the presentation copy; args: render mode, choice.
void BM_RenderFrame(benchmark::State& state) {
  const auto mode = static_cast<std::uint16_t>(state.range(0));
  const PublishedGeometry g = geometry_for_choice(static_cast<int>(state.range(1)));
  const std::size_t bytes = static_cast<std::size_t>(g.width) * g.height;
  std::vector<std::uint8_t> background(bytes, 3), frame(bytes), screen(bytes);
  const Maps maps;
  std::vector<std::uint8_t> light(map_bytes), light_high(map_bytes);
  build_radial_light_maps(light.data(), light_high.data());
  Engine engine = synthetic_scene(mode, maps, light);
  engine.geometry = g;
  engine.frame_buffer = frame.data();
  CopyFrameEnd end(frame.data(), screen.data(), bytes);
  int turn = 0;
  for (auto _ : state) {
    engine.poses[0].angle_y = static_cast<std::uint16_t>((turn += 3) & 0x3FF);
    std::memcpy(frame.data(), background.data(), bytes);
    render_frame(engine, end);
    benchmark::DoNotOptimize(screen.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // How much of the frame the objects cover, to read the figures against the fill rates.
  std::size_t covered = 0;
  for (std::size_t i = 0; i < bytes; ++i) covered += screen[i] != 3;
  state.counters["covered"] = static_cast<double>(covered);
  state.counters["faces"] = engine.selection.last_face - engine.selection.first_face + 1;
}
BENCHMARK(BM_RenderFrame)->ArgsProduct({{4, 5}, {1, 5}})->ArgNames({"mode", "choice"});

// The memory floor: copy the background over the frame, then present it.
void BM_FrameMemoryFloor(benchmark::State& state) {
  const PublishedGeometry g = geometry_for_choice(static_cast<int>(state.range(0)));
  const std::size_t bytes = static_cast<std::size_t>(g.width) * g.height;
  std::vector<std::uint8_t> background(bytes, 3), frame(bytes), screen(bytes);
  for (auto _ : state) {
    std::memcpy(frame.data(), background.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(screen.data(), frame.data(), bytes);
    benchmark::DoNotOptimize(screen.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameMemoryFloor)->Arg(1)->Arg(5)->ArgName("choice");

}  // namespace
