// A frame drawn in parts (rows dealt out in bands, one part a lane) has the same bytes as the frame
// drawn on one thread: for every object set the demo draws, at the sizes drawn in parts, over
// frames whose poses turn and slide the objects across the top and bottom of the screen, with the
// face order each frame's sort leaves for the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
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

// Every frame of a run, drawn with the runner (none: one thread).
std::vector<std::vector<std::uint8_t>> draw_run(const engine_sets::SetCase& c, int choice,
                                                platform::PartRunner* runner) {
  engine::Engine e;
  engine_sets::set_up(e, scene_maps(), c, choice);
  const std::vector<std::uint8_t> background = engine_sets::tiled_background(scene_maps(), e.geometry);
  std::vector<std::uint8_t> frame;
  e.frame_buffer = nullptr;
  e.part_runner = runner;
  NoFrameEnd end;
  std::vector<std::vector<std::uint8_t>> frames;
  for (int f = 0; f < 5; ++f) {
    pose_frame(e, f);
    frame = background;
    e.frame_buffer = frame.data();
    engine::render_frame(e, end);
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

}  // namespace
