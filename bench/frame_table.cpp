// make bench's table of whole 3D frames: every object set the demo draws, in the render mode its
// scene uses, at 320x200 and 1280x1024, on one thread and on the worker pool, each beside the
// memory floor of the same frame (the background copy and the presentation copy on the same warm
// buffers, one thread). The floor and the frames are timed in turn in one loop, so that a change
// in the machine's load reaches both sides alike; the ratios are of the medians, with the spread
// of the rounds' own ratios (first to third quartile).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/copy_frame_end.h"
#include "bench/engine_sets.h"
#include "bench/frame_buffers.h"
#include "bench/table_figures.h"
#include "engine/render.h"
#include "platform/part_runner.h"
#include "platform/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

using table_figures::Quartiles;
using table_figures::quartiles;

struct Row {
  double fps_one, fps_all;
  double over_floor_one, over_floor_all;
  Quartiles spread_one, spread_all;
  std::size_t covered;
};

constexpr int rounds = 41;

Row measure(engine_sets::SceneMaps& maps, const engine_sets::SetCase& c, int choice, platform::WorkerPool& pool,
            engine_sets::FrameBuffers& buffers) {
  engine::Engine e;
  engine_sets::set_up(e, maps, c, choice);
  const std::vector<std::uint8_t> tiles = engine_sets::tiled_background(maps, e.geometry);
  const std::size_t bytes = tiles.size();
  if (bytes > buffers.size()) throw std::runtime_error("a frame larger than the table's buffers");
  std::uint8_t* const background = buffers.background();
  std::uint8_t* const frame = buffers.frame();
  std::uint8_t* const screen = buffers.screen();
  std::memcpy(background, tiles.data(), bytes);
  e.frame_buffer = frame;
  const bool in_parts = e.geometry.width >= platform::parts_from_width;
  platform::SerialRunner one_thread;
  engine_sets::CopyFrameEnd end;
  end.frame = frame, end.screen = screen, end.bytes = bytes, end.in_parts = in_parts;
  end.width = static_cast<std::size_t>(e.geometry.width);

  auto floor = [&] {
    std::memcpy(frame, background, bytes);
    keep(frame);
    std::memcpy(screen, frame, bytes);
    keep(screen);
  };
  auto draw = [&](platform::PartRunner& runner) {
    e.part_runner = &runner;
    end.runner = &runner;
    engine::render_frame(e, end, background);
    keep(screen);
  };
  auto time_of = [](int repeats, auto&& work) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / repeats;
  };

  // Warm, then as many frames to a sample as make about five milliseconds, three at least. Each
  // timing starts from a warm side: the floor after an untimed floor (a frame on the pool leaves
  // the buffers in the workers' caches), the pool after an untimed frame on it (workers asleep
  // since its last frame take a while to wake, which a run of frames pays only once).
  for (int i = 0; i < 10; ++i) draw(one_thread), draw(pool), floor();
  const double one_frame = time_of(5, [&] { draw(one_thread); });
  const int repeats = std::clamp(static_cast<int>(5e6 / one_frame), 3, 500);
  std::vector<double> floors, ones, alls, ratio_one, ratio_all;
  for (int round = 0; round < rounds; ++round) {
    floor();
    const double floor_a = time_of(repeats, floor);
    const double t_one = time_of(repeats, [&] { draw(one_thread); });
    floor();
    const double floor_b = time_of(repeats, floor);
    draw(pool);
    const double t_all = time_of(repeats, [&] { draw(pool); });
    floors.push_back(floor_a), floors.push_back(floor_b);
    ones.push_back(t_one), alls.push_back(t_all);
    ratio_one.push_back(t_one / floor_a), ratio_all.push_back(t_all / floor_b);
  }
  const double floor_median = quartiles(floors).median;
  Row row;
  row.fps_one = 1e9 / quartiles(ones).median;
  row.fps_all = 1e9 / quartiles(alls).median;
  row.over_floor_one = quartiles(ones).median / floor_median;
  row.over_floor_all = quartiles(alls).median / floor_median;
  row.spread_one = quartiles(ratio_one);
  row.spread_all = quartiles(ratio_all);
  row.covered = 0;
  for (std::size_t i = 0; i < bytes; ++i) row.covered += screen[i] != background[i];
  return row;
}

}  // namespace

// frame_table [THREADS [SET [SIZE]]]: THREADS workers in the pool's column (default: --threads'
// default); only the sets whose names start with SET ("all": every set), only frames of SIZE
// ("320x200" or "1280x1024").
int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : platform::default_thread_count();
  const std::string only_set = argc > 2 && std::string(argv[2]) != "all" ? argv[2] : "";
  const std::string only_size = argc > 3 ? argv[3] : "";
  if (threads < 1 || threads > 64) {
    std::fprintf(stderr, "frame table: the thread count must be 1 to 64, not '%s'\n", argv[1]);
    return 2;
  }
  const std::string data_dir = table_figures::build_data_dir();
  try {
    engine_sets::SceneMaps maps(data_dir);
    platform::WorkerPool pool(threads);
    // Every row draws in the same buffers, made for the largest frame, so that no row's figures
    // depend on where the rows before it left the allocator.
    const engine::PublishedGeometry largest = engine::geometry_for_choice(5);
    engine_sets::FrameBuffers buffers(static_cast<std::size_t>(largest.width) * static_cast<std::size_t>(largest.height));
    std::printf("3D frames: median of %d rounds; x floor = frame time over one background copy plus one\n"
                "presentation copy of the same buffers (one thread), spread = quartiles of the rounds' ratios.\n"
                "Load average at start: %s; pool: %d threads (frames from 800x600 are drawn in parts).\n",
                rounds, table_figures::load_average().c_str(), threads);
    std::printf("%-24s %-4s %-9s | %9s %18s | %9s %18s | %8s\n", "set", "mode", "size", "fps 1", "x floor 1 (spread)",
                "fps pool", "x floor pool", "covered");
    for (const int choice : {1, 5}) {
      const engine::PublishedGeometry g = engine::geometry_for_choice(choice);
      const std::string size = engine_sets::size_name(g);
      if (!only_size.empty() && size != only_size) continue;
      for (const engine_sets::SetCase& c : engine_sets::demo_sets) {
        if (std::string(c.name).rfind(only_set, 0) != 0) continue;
        const Row r = measure(maps, c, choice, pool, buffers);
        std::printf("%-24s %-4d %-9s | %9.0f %5.2f (%5.2f-%5.2f) | %9.0f %5.2f (%5.2f-%5.2f) | %8zu\n", c.name, c.mode,
                    size.c_str(), r.fps_one, r.over_floor_one, r.spread_one.low, r.spread_one.high, r.fps_all,
                    r.over_floor_all, r.spread_all.low, r.spread_all.high, r.covered);
      }
    }
    std::printf("Targets (the stress row aside): at 1280x1024 x floor 1 <= 8 and on four threads <= 4; at\n"
                "320x200 fps 1 >= 5000.\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frame table: %s\n", error.what());
    return 1;
  }
  return 0;
}
