// make bench's table of the depth sort alone: the plain partition against the engine's sort on
// the frames of every object set the demo draws, each posed as its scene poses it, held still (as
// the frame table holds it) or turned a little from frame to frame; each sort starts from the
// order the last frame left, as the demo's do. The two sides are timed in turn in one loop; the ratio is of their medians, with the
// spread of the rounds' own ratios (first to third quartile).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/engine_sets.h"
#include "bench/table_figures.h"
#include "engine/depth_sort.h"
#include "engine/render.h"
#include "engine/transform.h"

namespace {

using Clock = std::chrono::steady_clock;

using table_figures::Quartiles;
using table_figures::quartiles;

// A frame's selection as the sort finds it: the keys just computed, the records in the order the
// last frame's sort left them.
struct Frame {
  std::vector<std::int16_t> keys;
  std::vector<engine::FaceRecord> faces;
};

constexpr int frames_per_set = 64;

// The set's frames: held still, or each turned from the last by a few steps (1024 to the turn)
// about every axis.
std::vector<Frame> frames_of(engine_sets::SceneMaps& maps, const engine_sets::SetCase& c, bool turning, int& count,
                             int& equal_neighbours) {
  engine::Engine e;
  engine_sets::set_up(e, maps, c, 1);
  const int lo = e.selection.first_face, hi = e.selection.last_face;
  count = hi - lo + 1;
  std::vector<Frame> frames;
  for (int f = 0; f < frames_per_set; ++f) {
    if (f > 0 && turning) {
      for (int k = e.first_object; k <= e.last_object; ++k) {
        engine::ObjectPose& pose = e.poses[static_cast<std::size_t>(k)];
        pose.angle_x = static_cast<std::uint16_t>((pose.angle_x + 1) & 1023);
        pose.angle_y = static_cast<std::uint16_t>((pose.angle_y + 3) & 1023);
        pose.angle_z = static_cast<std::uint16_t>((pose.angle_z + 2) & 1023);
      }
    }
    engine::load_vertices(e);
    engine::transform_vertices(e);
    engine::compute_depth_keys(e);
    frames.push_back({{e.depth_keys.begin() + lo, e.depth_keys.begin() + hi + 1},
                      {e.mesh.faces.begin() + lo, e.mesh.faces.begin() + hi + 1}});
    engine::sort_faces_plain(e, lo, hi);
  }
  equal_neighbours = 0;
  for (int i = lo; i < hi; ++i) equal_neighbours += e.depth_keys[i] == e.depth_keys[i + 1];
  return frames;
}

using Sort = void (*)(engine::Engine&, int, int);

struct Side {
  engine::Engine engine;
  explicit Side(int count) {
    engine.depth_keys.resize(static_cast<std::size_t>(count));
    engine.mesh.faces.resize(static_cast<std::size_t>(count));
  }
  void load(const Frame& f) {
    std::copy(f.keys.begin(), f.keys.end(), engine.depth_keys.begin());
    std::copy(f.faces.begin(), f.faces.end(), engine.mesh.faces.begin());
  }
};

// Nanoseconds a frame: every frame of the set loaded, then sorted (or only loaded, for the floor).
double time_frames(Side& side, const std::vector<Frame>& frames, Sort sort) {
  const int hi = static_cast<int>(frames[0].keys.size()) - 1;
  const auto start = Clock::now();
  for (const Frame& f : frames) {
    side.load(f);
    if (sort) sort(side.engine, 0, hi);
    asm volatile("" : : "r"(side.engine.mesh.faces.data()) : "memory");
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(frames.size());
}

bool same_results(const std::vector<Frame>& frames) {
  const int count = static_cast<int>(frames[0].keys.size());
  Side plain(count), fast(count);
  for (const Frame& f : frames) {
    plain.load(f), fast.load(f);
    engine::sort_faces_plain(plain.engine, 0, count - 1);
    engine::sort_faces(fast.engine, 0, count - 1);
    if (plain.engine.depth_keys != fast.engine.depth_keys || plain.engine.mesh.faces != fast.engine.mesh.faces)
      return false;
  }
  return true;
}

// One row of the table; false (and a message) when the two sorts disagree on a frame.
bool print_row(engine_sets::SceneMaps& maps, const engine_sets::SetCase& c, bool turning, int rounds) {
  int count = 0, equal = 0;
  const std::vector<Frame> frames = frames_of(maps, c, turning, count, equal);
  if (!same_results(frames)) {
    std::fprintf(stderr, "sort table: %s: the engine's sort and the plain partition disagree\n", c.name);
    return false;
  }
  Side side(count);
  for (int i = 0; i < 3; ++i) time_frames(side, frames, engine::sort_faces_plain), time_frames(side, frames, engine::sort_faces);
  std::vector<double> loads, plains, fasts, ratios;
  for (int round = 0; round < rounds; ++round) {
    loads.push_back(time_frames(side, frames, nullptr));
    const double plain = time_frames(side, frames, engine::sort_faces_plain);
    const double fast = time_frames(side, frames, engine::sort_faces);
    plains.push_back(plain), fasts.push_back(fast), ratios.push_back(fast / plain);
  }
  const Quartiles r = quartiles(ratios);
  std::printf("%-16s %-7s %5d %6d | %8.2f %8.2f %8.2f | %6.3f (%5.3f-%5.3f)\n", c.name, turning ? "turning" : "still",
              count, equal, quartiles(loads).median / 1e3, quartiles(plains).median / 1e3,
              quartiles(fasts).median / 1e3, quartiles(fasts).median / quartiles(plains).median, r.low, r.high);
  return true;
}

}  // namespace

// sort_table [ROUNDS]: ROUNDS rounds a set (default 41; fewer for a quick look under valgrind).
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 41;
  if (rounds < 1 || rounds > 10000) {
    std::fprintf(stderr, "sort table: the number of rounds must be 1 to 10000, not '%s'\n", argv[1]);
    return 2;
  }
  const std::string data_dir = table_figures::build_data_dir();
  try {
    engine_sets::SceneMaps maps(data_dir);
    std::printf("Depth sort alone, %d frames a set: median of %d rounds, the plain partition and the engine's\n"
                "sort timed in turn; load = copying the frame's keys and records in (included in both).\n"
                "Load average at start: %s.\n",
                frames_per_set, rounds, table_figures::load_average().c_str());
    std::printf("%-16s %-7s %5s %6s | %8s %8s %8s | %6s %13s\n", "set", "pose", "faces", "equal", "load us",
                "plain us", "sort us", "ratio", "(spread)");
    for (const engine_sets::SetCase& c : engine_sets::demo_sets)
      if (c.drawn_by_demo)
        for (const bool turning : {false, true})
          if (!print_row(maps, c, turning, rounds)) return 1;
    std::printf("ratio = sort over plain (below 1: the engine's sort is faster); equal = neighbouring keys\n"
                "equal after the last frame's sort.\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sort table: %s\n", error.what());
    return 1;
  }
  return 0;
}
