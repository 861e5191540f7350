// A frame drawn in parts (rows dealt out in bands, one part a lane) has the same bytes as the frame
// drawn on one thread: for every object set the demo draws, at the sizes drawn in parts, over
// frames whose poses turn and slide the objects across the top and bottom of the screen, with the
// face order each frame's sort leaves for the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine_sets.h"
#include "engine/render.h"
#include "platform/worker_pool.h"
#include "lanes_in_turn.h"

namespace {

struct NoFrameEnd final : engine::FrameEnd {
  void present() override {}
  void wait_retrace() override {}
  void check_keys() override {}
};

using test_support::LanesInTurn;

engine_sets::SceneMaps& scene_maps() {
  static engine_sets::SceneMaps maps(ZEPHYRA_BINARY_DIR "/data");
  return maps;
}

// Frame f of a run: every drawn object turned a little more and moved down the screen, so that
// the later frames cut it at the top and the bottom edge.
void pose_frame(engine::Engine& e, int f) {
  for (int k = e.first_object; k <= e.last_object; ++k) {
    engine::ObjectPose& pose = e.poses[static_cast<std::size_t>(k)];
    pose.angle_x = static_cast<std::uint16_t>(pose.angle_x + 37 * f);
    pose.angle_y = static_cast<std::uint16_t>(pose.angle_y + 23 * f);
    pose.offset_x = static_cast<std::int16_t>(pose.offset_x + 700 * (f - 2));
  }
}

// A frame end that keeps what it presents, whole or band by band, and counts how often it
// presents each row.
struct ScreenFrameEnd final : engine::FrameEnd {
  const std::uint8_t* frame = nullptr;
  std::size_t width = 0;
  bool in_rows = false;
  std::vector<std::uint8_t> screen;
  std::vector<int> row_presents;  // by row, present() counting for every row
  int finishes = 0;

  void present() override {
    std::copy(frame, frame + screen.size(), screen.begin());
    for (int& n : row_presents) ++n;
  }
  void wait_retrace() override {}
  void check_keys() override {}
  bool presents_in_rows() const override { return in_rows; }
  // Called for rows apart from several threads at once: each call writes only its own rows.
  void present_rows(int first_row, int end_row) override {
    for (int row = first_row; row < end_row; ++row) {
      const std::size_t begin = static_cast<std::size_t>(row) * width;
      std::copy(frame + begin, frame + begin + width, screen.begin() + static_cast<std::ptrdiff_t>(begin));
      ++row_presents[static_cast<std::size_t>(row)];
    }
  }
  void finish_present() override { ++finishes; }
};

// Every frame of a run, drawn with the runner (none: one thread). The frames take turns at being
// given their background and being copied onto it beforehand, and at being presented band by band
// and whole; each frame's presented bytes must be its bytes, every row presented once.
std::vector<std::vector<std::uint8_t>> draw_run(const engine_sets::SetCase& c, int choice,
                                                platform::PartRunner* runner) {
  engine::Engine e;
  engine_sets::set_up(e, scene_maps(), c, choice);
  const std::vector<std::uint8_t> background = engine_sets::tiled_background(scene_maps(), e.geometry);
  std::vector<std::uint8_t> frame;
  e.part_runner = runner;
  ScreenFrameEnd end;
  end.width = e.geometry.width;
  const bool in_parts = runner != nullptr && runner->lanes() > 1;
  std::vector<std::vector<std::uint8_t>> frames;
  for (int f = 0; f < 5; ++f) {
    pose_frame(e, f);
    const bool given_background = f % 2 == 0;
    end.in_rows = f != 2;
    if (given_background)
      frame.assign(background.size(), 0x5A);  // what the copy must leave no trace of
    else
      frame = background;
    e.frame_buffer = frame.data();
    end.frame = frame.data();
    end.screen.assign(frame.size(), 0);
    end.row_presents.assign(e.geometry.height, 0);
    end.finishes = 0;
    engine::render_frame(e, end, given_background ? background.data() : nullptr);
    EXPECT_TRUE(end.screen == frame) << c.name << ", frame " << f << ": the screen is not the frame";
    EXPECT_EQ(std::count(end.row_presents.begin(), end.row_presents.end(), 1), e.geometry.height)
        << c.name << ", frame " << f << ": rows presented other than once";
    EXPECT_EQ(end.finishes, in_parts && end.in_rows ? 1 : 0) << c.name << ", frame " << f;
    frames.push_back(frame);
  }
  return frames;
}

// "row 17, column 40" of the first pixel that differs, or "" when none does.
std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "row " + std::to_string(i / static_cast<std::size_t>(width)) + ", column " +
             std::to_string(i % static_cast<std::size_t>(width));
  return "";
}

struct RunnerCase {
  const char* name;
  std::unique_ptr<platform::PartRunner> runner;
};

TEST(EngineParts, FramesDrawnInPartsHaveTheBytesOfFramesDrawnOnOneThread) {
  RunnerCase runners[] = {{"2 threads", std::make_unique<platform::WorkerPool>(2)},
                          {"4 threads", std::make_unique<platform::WorkerPool>(4)},
                          {"3 parts in turn", std::make_unique<LanesInTurn>(3)}};
  for (const engine_sets::SetCase& c : engine_sets::demo_sets) {
    for (const int choice : {3, 5}) {
      const auto one_thread = draw_run(c, choice, nullptr);
      const int width = engine::geometry_for_choice(choice).width;
      std::size_t covered = 0;
      for (std::size_t i = 0; i < one_thread[2].size(); ++i) covered += one_thread[2][i] != one_thread[0][i];
      EXPECT_GT(covered, 1000u) << c.name << ": the objects hardly move, so the frames show little";
      for (RunnerCase& r : runners) {
        const auto in_parts = draw_run(c, choice, r.runner.get());
        for (std::size_t f = 0; f < one_thread.size(); ++f)
          EXPECT_EQ(first_difference(one_thread[f], in_parts[f], width), "")
              << c.name << " at width " << width << ", frame " << f << ", " << r.name;
      }
    }
  }
}

// One frame of the skull alone at 1280x1024, posed by `pose` at `view_distance`, drawn with the
// runner (none: one thread); the engine is kept for its list of front faces.
struct PosedFrame {
  engine::Engine e;
  std::vector<std::uint8_t> frame;
};
std::unique_ptr<PosedFrame> draw_posed(const engine::ObjectPose& pose, std::int32_t view_distance,
                                       platform::PartRunner* runner) {
  auto f = std::make_unique<PosedFrame>();
  engine_sets::set_up(f->e, scene_maps(), engine_sets::demo_sets[0], 5);
  f->e.poses[7] = pose;
  f->e.last_object = 7;
  f->e.view_distance = view_distance;
  engine::select_objects(f->e);
  f->frame = engine_sets::tiled_background(scene_maps(), f->e.geometry);
  f->e.frame_buffer = f->frame.data();
  f->e.part_runner = runner;
  NoFrameEnd end;
  engine::render_frame(f->e, end);
  return f;
}

// The first and last row a frame changes against the bare background; -1 for both when none.
std::pair<int, int> changed_rows(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& background,
                                 int width) {
  int first = -1, last = -1;
  for (std::size_t i = 0; i < frame.size(); ++i)
    if (frame[i] != background[i]) {
      const int row = static_cast<int>(i / static_cast<std::size_t>(width));
      if (first < 0) first = row;
      last = row;
    }
  return {first, last};
}

// Poses at the edges of sharing the faces out among the lanes: an object so far that it lies in
// one band of rows, one cut by the bottom edge so that the farthest lanes list no front face, one
// wholly off the screen so that no lane lists any. The list joined from the lanes' lists must be
// the one thread's list, and the bytes the one thread's bytes.
TEST(EngineParts, PosesThatLeaveLanesOrBandsWithoutFacesDrawTheBytesOfOneThread) {
  enum class Shape { one_band, farthest_third_empty, nothing_drawn };
  struct PoseCase {
    const char* name;
    engine::ObjectPose pose;
    std::int32_t view_distance;
    Shape shape;
  };
  const PoseCase cases[] = {
      {"far and small", {0, 20000, 0, 0, 512, 0}, 3000, Shape::one_band},
      {"cut by the bottom edge", {0, 0, -25000, 0, 512, 0}, 150, Shape::farthest_third_empty},
      {"off the screen", {0, 0, -30000, 160, 512, 0}, 150, Shape::nothing_drawn},
  };
  LanesInTurn three_lanes(3);
  platform::WorkerPool four_threads(4);
  platform::PartRunner* const runners[] = {&three_lanes, &four_threads};
  for (const PoseCase& c : cases) {
    const auto one = draw_posed(c.pose, c.view_distance, nullptr);
    const auto background = engine_sets::tiled_background(scene_maps(), one->e.geometry);
    const int width = one->e.geometry.width, height = one->e.geometry.height;
    const auto [first, last] = changed_rows(one->frame, background, width);
    const std::vector<std::uint16_t>& front = one->e.front_faces;
    const engine::Selection& s = one->e.selection;
    // The pose must show what it stands for, or the case proves nothing.
    if (c.shape == Shape::one_band) {
      for (platform::PartRunner* runner : runners) {
        const int band_rows = (height + runner->lanes() * platform::bands_per_lane - 1) /
                              (runner->lanes() * platform::bands_per_lane);
        EXPECT_TRUE(first >= 0 && first / band_rows == last / band_rows)
            << c.name << ": rows " << first << " to " << last << " on " << runner->lanes() << " lanes";
      }
    } else if (c.shape == Shape::farthest_third_empty) {
      ASSERT_FALSE(front.empty()) << c.name;
      EXPECT_LT(front.front(), s.last_face - (s.last_face - s.first_face + 1) / 3) << c.name;
    } else {
      EXPECT_TRUE(front.empty() && first < 0) << c.name << ": " << front.size() << " faces, rows from " << first;
    }
    for (platform::PartRunner* runner : runners) {
      const auto in_parts = draw_posed(c.pose, c.view_distance, runner);
      EXPECT_EQ(in_parts->e.front_faces, front) << c.name << " on " << runner->lanes() << " lanes";
      EXPECT_EQ(first_difference(one->frame, in_parts->frame, width), "")
          << c.name << " on " << runner->lanes() << " lanes";
    }
  }
}

}  // namespace
