#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine_sets.h"
#include "engine/depth_sort.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/transform.h"

namespace {

using namespace engine;

// Faces tagged by vertex_a so that a permutation reads as a string of letters.
Engine faces_with_keys(const std::vector<std::int16_t>& keys) {
  Mesh mesh;
  for (std::size_t i = 0; i < keys.size(); ++i) mesh.faces.push_back({static_cast<std::uint16_t>('A' + i), 0, 0, 1});
  Engine engine{mesh};
  engine.depth_keys = keys;
  return engine;
}

std::string order(const Engine& engine) {
  std::string s;
  for (const FaceRecord& f : engine.mesh.faces) s += static_cast<char>(f.vertex_a);
  return s;
}

TEST(FaceSort, GivesTheQuicksortsOwnPermutationOfEqualKeys) {
  struct Case { std::vector<std::int16_t> keys; const char* first_call; const char* second_call; };
  const Case cases[] = {
      {{5, 5}, "BA", "AB"},            // two equal faces change places on every call
      {{5, 5, 5}, "CBA", "ABC"},
      {{2, 5, 5, 1}, "DACB", "DABC"},  // a stable sort would give DABC at once
      {{3, 1, 2}, "BCA", "BCA"},
      {{7}, "A", "A"},
  };
  for (const Case& c : cases) {
    Engine engine = faces_with_keys(c.keys);
    const int last = static_cast<int>(c.keys.size()) - 1;
    sort_faces(engine, 0, last);
    EXPECT_EQ(order(engine), c.first_call);
    sort_faces(engine, 0, last);
    EXPECT_EQ(order(engine), c.second_call);
  }
}

TEST(FaceSort, OrdersKeysAscendingAndMovesEachRecordWithItsKey) {
  std::vector<std::int16_t> keys;
  for (int i = 0; i < 26; ++i) keys.push_back(static_cast<std::int16_t>((i * 17) % 11 - 5));
  Engine engine = faces_with_keys(keys);
  sort_faces(engine, 0, 25);
  for (int i = 0; i < 26; ++i) {
    if (i > 0) {
      EXPECT_LE(engine.depth_keys[i - 1], engine.depth_keys[i]);
    }
    EXPECT_EQ(engine.depth_keys[i], keys[engine.mesh.faces[i].vertex_a - 'A']);
  }
}

TEST(FaceSort, SortsOnlyTheRangeItIsGiven) {
  Engine engine = faces_with_keys({9, 8, 7, 6, 5, 4});
  sort_faces(engine, 1, 4);
  EXPECT_EQ(order(engine), "AEDCBF");
  sort_faces(engine, 3, 2);  // an empty range
  EXPECT_EQ(order(engine), "AEDCBF");
}

// The partition scheme written out plainly, recursing: what both of the engine's forms are held to.
void reference_quicksort(std::vector<std::int16_t>& keys, std::vector<FaceRecord>& faces, int lo, int hi) {
  const std::int16_t pivot = keys[(lo + hi) / 2];
  int i = lo, j = hi;
  do {
    while (keys[i] < pivot) ++i;
    while (pivot < keys[j]) --j;
    if (i <= j) {
      std::swap(keys[i], keys[j]);
      std::swap(faces[i], faces[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) reference_quicksort(keys, faces, lo, j);
  if (i < hi) reference_quicksort(keys, faces, i, hi);
}

struct Random {
  std::uint32_t state;
  int below(int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
  }
};

// A run of frames: an engine with its range to sort, and the change from one frame's sorted
// order to the next frame's keys (the records stay where the last sort put them).
struct FrameRun {
  Engine engine;
  int lo, hi;
  std::function<void(Engine&)> next_frame;
};

enum class Shape { random, few_values, sorted, reverse, shuffled };

// count keys of the shape between lead and trail others, every record distinct; each next frame
// moves about one key in eight by up to two.
FrameRun synthetic_run(Shape shape, int distinct, int count, int lead, int trail, std::uint32_t seed) {
  const int total = lead + count + trail;
  Random random{seed};
  std::vector<std::int16_t> keys;
  for (int k = 0; k < total; ++k)
    keys.push_back(static_cast<std::int16_t>(shape == Shape::random ? random.below(65536) - 32768
                                                                    : random.below(distinct) - distinct / 2));
  auto range = keys.begin() + lead;
  if (shape != Shape::random && shape != Shape::few_values) std::sort(range, range + count);
  if (shape == Shape::reverse) std::reverse(range, range + count);
  if (shape == Shape::shuffled)
    for (int swaps = count / 10 + 1; swaps > 0; --swaps) std::swap(range[random.below(count)], range[random.below(count)]);
  Mesh mesh;
  for (int k = 0; k < total; ++k)
    mesh.faces.push_back({static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(k * 7), 0, 1});
  Engine engine{mesh};
  engine.depth_keys = keys;
  auto next_frame = [random, lead, count](Engine& e) mutable {
    for (int moves = count / 8 + 1; moves > 0; --moves) {
      std::int16_t& key = e.depth_keys[static_cast<std::size_t>(lead + random.below(count))];
      key = static_cast<std::int16_t>(key + random.below(5) - 2);
    }
  };
  return {std::move(engine), lead, lead + count - 1, next_frame};
}

engine_sets::SceneMaps& scene_maps() {
  static engine_sets::SceneMaps maps(ZEPHYRA_BINARY_DIR "/data");
  return maps;
}

// A set posed as its scene poses it, held still (each sort then starts from keys in order) or
// turned a few steps about every axis from frame to frame, its keys computed from the corners as
// render_frame computes them.
FrameRun demo_set_run(const engine_sets::SetCase& c, bool turning) {
  Engine engine;
  engine_sets::set_up(engine, scene_maps(), c, 1);
  auto next_frame = [turning](Engine& e) {
    for (int k = e.first_object; k <= e.last_object && turning; ++k) {
      ObjectPose& pose = e.poses[static_cast<std::size_t>(k)];
      pose.angle_x = static_cast<std::uint16_t>((pose.angle_x + 1) & 1023);
      pose.angle_y = static_cast<std::uint16_t>((pose.angle_y + 3) & 1023);
      pose.angle_z = static_cast<std::uint16_t>((pose.angle_z + 2) & 1023);
    }
    load_vertices(e);
    transform_vertices(e);
    compute_depth_keys(e);
  };
  next_frame(engine);
  const int lo = engine.selection.first_face, hi = engine.selection.last_face;
  return {std::move(engine), lo, hi, next_frame};
}

TEST(FaceSort, BothFormsGiveTheReferencePermutationFrameAfterFrame) {
  struct Form {
    const char* name;
    void (*sort)(Engine&, int, int);
  };
  const Form forms[] = {{"sort_faces", sort_faces}, {"sort_faces_plain", sort_faces_plain}};
  struct Run {
    std::string name;
    std::function<FrameRun()> make;
  };
  std::vector<Run> runs;
  struct ShapeCase {
    const char* name;
    Shape shape;
    int distinct;
  };
  const ShapeCase shapes[] = {
      {"random", Shape::random, 0},          {"two values", Shape::few_values, 2},
      {"three values", Shape::few_values, 3}, {"seven values", Shape::few_values, 7},
      {"sorted", Shape::sorted, 40},          {"sorted, equal-heavy", Shape::sorted, 5},
      {"reverse", Shape::reverse, 1000},      {"shuffled", Shape::shuffled, 1000},
      {"shuffled, equal-heavy", Shape::shuffled, 30}, {"all equal", Shape::few_values, 1},
  };
  std::vector<int> counts;
  for (int n = 1; n <= 70; ++n) counts.push_back(n);
  for (const int n : {127, 128, 129, 130, 191, 192, 193, 500, 2000, 4100}) counts.push_back(n);
  std::uint32_t seed = 1;
  for (const ShapeCase& s : shapes) {
    for (const int n : counts) {
      // In the middle of the array, and at its very end where nothing follows the range.
      for (const int trail : {0, 70}) {
        runs.push_back({std::string(s.name) + ", " + std::to_string(n) + " keys, " + std::to_string(trail) + " after",
                        [s, n, trail, seed] { return synthetic_run(s.shape, s.distinct, n, 5, trail, seed); }});
        ++seed;
      }
    }
  }
  for (const engine_sets::SetCase& c : engine_sets::demo_sets)
    if (c.drawn_by_demo)
      for (const bool turning : {false, true})
        runs.push_back({std::string(c.name) + (turning ? ", turning" : ", still"),
                        [&c, turning] { return demo_set_run(c, turning); }});

  constexpr int frames = 12;
  for (const Form& form : forms) {
    for (const Run& run : runs) {
      FrameRun r = run.make();
      for (int frame = 0; frame < frames; ++frame) {
        if (frame > 0) r.next_frame(r.engine);
        std::vector<std::int16_t> expected_keys = r.engine.depth_keys;
        std::vector<FaceRecord> expected_faces = r.engine.mesh.faces;
        reference_quicksort(expected_keys, expected_faces, r.lo, r.hi);
        form.sort(r.engine, r.lo, r.hi);
        ASSERT_EQ(r.engine.depth_keys, expected_keys) << form.name << ", " << run.name << ", frame " << frame;
        ASSERT_EQ(r.engine.mesh.faces, expected_faces) << form.name << ", " << run.name << ", frame " << frame;
      }
    }
  }
}

}  // namespace
