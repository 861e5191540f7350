// The engine's hot paths: filler pixel rates, and whole frames of the skull scene's and the surface
// scene's objects with their real maps, beside the memory floor of the same frame size (one
// background copy plus one presentation copy, as copy_background and present_frame make them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/backgrounds.h"
#include "display/colorix.h"

#include "engine/engine.h"
#include "engine/fillers.h"
#include "engine/math_tables.h"
#include "engine/render.h"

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
void BM_FillBumpTexels(benchmark::State& state) {
  const Maps maps;  // the same maps fill_rate draws with, packed
  const std::vector<std::uint32_t> texels = pack_bump_texels(maps.texture.data(), maps.columns.data(), maps.rows.data());
  fill_rate(state, [&texels](const FillTarget& t, const FillMaps& m, const FillVertex& a, const FillVertex& b,
                             const FillVertex& c) { fill_bump_texels(t, texels.data(), m.light_map, a, b, c); });
}
BENCHMARK(BM_FillGouraud);
BENCHMARK(BM_FillTextured);
BENCHMARK(BM_FillLitTextured);
BENCHMARK(BM_FillBumpTextured);
BENCHMARK(BM_FillBumpTexels);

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

// The pictures the scenes draw with, read from the build's data folder beside the bench program.
std::vector<std::uint8_t> picture_pixels(const char* name) {
  const std::filesystem::path data =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / name;
  std::ifstream in(data, std::ios::binary);
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < display::colorix_file_bytes(512, 512)) {
    std::fprintf(stderr, "engine bench: %s is missing or short\n", data.c_str());
    std::exit(1);
  }
  return file;
}

// Every map slot the two object sets use, filled as the scenes fill them.
struct SceneMaps {
  std::vector<std::uint8_t> skull = picture_pixels("skullmap.scf"), eyes = picture_pixels("eyemap.scf"),
                            surface = picture_pixels("surfmap.scf"), stars = picture_pixels("star_map.scf"),
                            relief = picture_pixels("map.scf"), backdrop = picture_pixels("fond1.scf");
  std::vector<std::uint8_t> radial = std::vector<std::uint8_t>(map_bytes),
                            radial_high = std::vector<std::uint8_t>(map_bytes),
                            banded = std::vector<std::uint8_t>(map_bytes),
                            bump_columns = std::vector<std::uint8_t>(map_bytes),
                            bump_rows = std::vector<std::uint8_t>(map_bytes);
  SceneMaps() {
    build_radial_light_maps(radial.data(), radial_high.data());
    build_banded_light_map(banded.data());
    std::vector<std::uint8_t> height(height_map_bytes);
    compute_bump_maps(pixels(relief), relief.data() + display::colorix_palette_offset, height.data(),
                      bump_columns.data(), bump_rows.data());
    for (std::uint32_t i = 0; i < map_bytes; ++i)
      pixels(surface)[i] = static_cast<std::uint8_t>(pixels(surface)[i] + display::background_colour_base);
  }
  static std::uint8_t* pixels(std::vector<std::uint8_t>& file) { return file.data() + display::colorix_pixels_offset; }
};

enum class ObjectSet { skull, surface };

// The skull between its two eyes, all three half a turn about y, as the skull scene shows them;
// the banded light map in light_map.
void set_up_skull(Engine& e, SceneMaps& maps) {
  e.maps = {SceneMaps::pixels(maps.skull), maps.banded.data(), maps.radial_high.data(), SceneMaps::pixels(maps.eyes),
            maps.radial.data(), maps.bump_columns.data(), maps.bump_rows.data()};
  for (int k : {8, 9}) {
    e.face_style[static_cast<std::size_t>(k)] = 2;
    apply_face_style(e, k);
    scale_object(e, k, 7, true);
  }
  e.first_object = 7, e.last_object = 9;
  e.view_distance = 150;
  e.poses[7] = {0, 0, 0, 160, 512, 0};
  e.poses[8] = {4000, 1500, -6500, 0, 512, 0};
  e.poses[9] = {-4000, 1500, -6500, 0, 512, 0};
}

// The machine's two parts from surfmap's colours alone and the four stars, at the surface
// scene's start poses and its working distance.
void set_up_surface(Engine& e, SceneMaps& maps) {
  e.maps = {SceneMaps::pixels(maps.stars), maps.radial.data(), SceneMaps::pixels(maps.surface), nullptr,
            maps.banded.data(), maps.bump_columns.data(), maps.bump_rows.data()};
  for (int k : {11, 12}) {
    e.face_style[static_cast<std::size_t>(k)] = 3;
    apply_face_style(e, k);
  }
  e.first_object = 11, e.last_object = 16;
  e.view_distance = 200;
  e.poses[11] = {1500, -1750, 2500, 256, 256, 0};
  e.poses[12] = {-1500, 0, -11000, 256, 256, 0};
  e.poses[13] = {0, 32700, 0, 0, 0, 0};
  e.poses[14] = {0, -32700, 0, 0, 0, 0};
  e.poses[15] = {-32700, 0, 0, 0, 0, 0};
  e.poses[16] = {32700, 0, 0, 0, 0, 0};
}

// The background: the 512x512 picture repeated over the frame.
std::vector<std::uint8_t> tiled_background(SceneMaps& maps, const PublishedGeometry& g) {
  std::vector<std::uint8_t> background(static_cast<std::size_t>(g.width) * g.height);
  const std::uint8_t* picture = SceneMaps::pixels(maps.backdrop);
  for (std::size_t row = 0; row < g.height; ++row)
    for (std::size_t column = 0; column < g.width; ++column)
      background[row * g.width + column] = picture[(row % 512) * 512 + column % 512];
  return background;
}

// The memory floor of a frame on these buffers, background copy plus presentation copy: the
// median of 101 timings, taken just before the frames so that both see the same machine.
double memory_floor_ns(const std::vector<std::uint8_t>& background, std::vector<std::uint8_t>& frame,
                       std::vector<std::uint8_t>& screen) {
  std::vector<double> times;
  for (int run = 0; run < 101; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(frame.data(), background.data(), background.size());
    benchmark::ClobberMemory();
    std::memcpy(screen.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(screen.data());
    times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 50, times.end());
  return times[50];
}

// One frame as a scene draws it: the background copied into the frame, render_frame (which ends
// with the presentation copy). Args: object set, render mode, resolution choice.
void BM_RenderFrame(benchmark::State& state) {
  const auto set = static_cast<ObjectSet>(state.range(0));
  const auto mode = static_cast<std::uint16_t>(state.range(1));
  const PublishedGeometry g = geometry_for_choice(static_cast<int>(state.range(2)));
  static SceneMaps maps;
  const std::vector<std::uint8_t> background = tiled_background(maps, g);
  const std::size_t bytes = background.size();
  std::vector<std::uint8_t> frame(bytes), screen(bytes);
  Engine engine;
  set == ObjectSet::skull ? set_up_skull(engine, maps) : set_up_surface(engine, maps);
  build_bump_texels(engine);
  select_objects(engine);
  engine.render_mode = mode;
  engine.geometry = g;
  engine.frame_buffer = frame.data();
  CopyFrameEnd end(frame.data(), screen.data(), bytes);
  const double floor_ns = memory_floor_ns(background, frame, screen);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::memcpy(frame.data(), background.data(), bytes);
    render_frame(engine, end);
    benchmark::DoNotOptimize(screen.data());
  }
  const double frame_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The frame's time over the memory floor's, both taken in this run on the same buffers.
  state.counters["x_floor"] = frame_ns / floor_ns;
  // How much of the frame the objects cover, to read the figures against the fill rates.
  std::size_t covered = 0;
  for (std::size_t i = 0; i < bytes; ++i) covered += screen[i] != background[i];
  state.counters["covered"] = static_cast<double>(covered);
  state.counters["faces"] = engine.selection.last_face - engine.selection.first_face + 1;
}
BENCHMARK(BM_RenderFrame)
    ->ArgsProduct({{static_cast<int>(ObjectSet::skull), static_cast<int>(ObjectSet::surface)}, {4, 5}, {1, 5}})
    ->ArgNames({"set", "mode", "choice"});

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
