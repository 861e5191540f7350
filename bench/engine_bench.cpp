// The engine's hot paths: filler pixel rates. Whole frames of the scenes' object sets are timed
// by bench/frame_table.cpp, beside the memory floor of the same buffers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/fillers.h"
#include "engine/math_tables.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> pattern_map(std::uint32_t seed) {
  std::vector<std::uint8_t> map(map_bytes);
  // The product wraps modulo 2^32 and bits 7 to 10 are kept, so entries are 0 to 15. With seed
  // 40503, entry 1 is 40503 >> 7 = 316, and 316 & 15 = 12.
  for (std::uint32_t i = 0; i < map_bytes; ++i) map[i] = static_cast<std::uint8_t>(((i * seed) >> 7) & 15);
  return map;
}

struct Maps {
  std::vector<std::uint8_t> texture = pattern_map(2654435761u), light = pattern_map(40503u),
                            columns = pattern_map(2246822519u), rows = pattern_map(3266489917u);
  // Hands out bare pointers into the vectors, so the Maps object must outlive each use of the
  // result.
  FillMaps fill() const { return {texture.data(), light.data(), columns.data(), rows.data()}; }
};

// Takes ints so that the calls stay short; the explicit casts are needed because braces refuse
// narrowing. Row comes before column, and values must fit 16 bits.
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
  // The right angle sits at the top left and the other corners on the last row and last column, so
  // the triangle covers half the frame: 1280 * 1024 / 2 = 655360 pixels, the nominal count
  // reported below.
  const FillVertex a = corner(0, 0, 10, 10, 300, 20), b = corner(1023, 0, 40, 500, 20, 480),
                   c = corner(0, 1279, 500, 30, 480, 300);
  for (auto _ : state) {
    fill(target, maps.fill(), a, b, c);
    benchmark::DoNotOptimize(frame.data());
    // Together with the line above, this makes the compiler treat the pixels as read, so the fills
    // cannot be dropped.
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
        // Steps of 20 rows and 9 columns keep the triangles, 7 by 7 at most, from overlapping. The
        // last one starts at row 150, column 284 and ends by row 157, column 291, inside 320x200.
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
  // The lambda gives the filler the signature fill_rate calls; the maps go unused because this
  // filler takes none.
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
  // pattern_map depends only on its seed, so this second set equals the one inside fill_rate.
  // Packing it here keeps that cost out of the timing.
  const Maps maps;  // the same maps fill_rate draws with, packed
  const std::vector<std::uint32_t> texels = pack_bump_texels(maps.texture.data(), maps.columns.data(), maps.rows.data());
  // Capturing texels by reference is enough, as fill_rate returns before the vector goes. The
  // light map still comes from fill_rate's own set.
  fill_rate(state, [&texels](const FillTarget& t, const FillMaps& m, const FillVertex& a, const FillVertex& b,
                             const FillVertex& c) { fill_bump_texels(t, texels.data(), m.light_map, a, b, c); });
}
BENCHMARK(BM_FillGouraud);
BENCHMARK(BM_FillTextured);
BENCHMARK(BM_FillLitTextured);
BENCHMARK(BM_FillBumpTextured);
BENCHMARK(BM_FillBumpTexels);

}  // namespace
