#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/colorix.h"
#include "display/palette_ops.h"
#include "display/picture_loading.h"
#include "display/pictures.h"
#include "display/video.h"
#include "engine/map_builders.h"
#include "scene_3d_support.h"
#include "scenes/scene_ops.h"
#include "scenes/skull_scene.h"

namespace {

using test_support::at_seconds;
using test_support::block;
using test_support::FadeOp;
using test_support::one_retrace;
using test_support::SceneRun;
using test_support::SceneSetup;
using test_support::ShownFrame;

// The state the trio scene hands on: the chosen mode's geometry published, the banded light map in
// the spare slot, the playing module, the two maps held (the eyes' colours moved to 8..15), and the
// screen black in 640x480 after the page.
void enter_after_trio_scene(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  test_support::enter_with_banded_spare_map(demo);
  display::show_picture(d, m, "gfx2.scf");
  display::write_palette(m, display::Palette{});
  scenes::SkullPictures& held = demo.scenes.skull_pictures;
  held.skull_map = display::load_picture(m, "skullmap.scf", 512, 512);
  held.eye_map = display::load_picture(m, "eyemap.scf", 512, 512);
  for (std::uint32_t i = 0; i < 512 * 512; ++i) held.eye_map.pixels()[i] = static_cast<std::uint8_t>(held.eye_map.pixels()[i] + 8);
  m.enable_key_capture();
  // A key pressed before the scene must not end it.
  m.set_last_key(scenes::escape_scan_code);
}

const std::uint32_t map_file_bytes = display::colorix_file_bytes(512, 512);
const std::string before_skull_blocks = test_support::banded_spare_map_blocks + "," +
                                       block("skullmap.scf", map_file_bytes) + "," + block("eyemap.scf", map_file_bytes);

SceneSetup skull(std::string name, int choice, std::string keys = "") {
  SceneSetup s;
  s.name = "skull_" + std::move(name);
  s.resolution_choice = choice;
  s.keys = std::move(keys);
  s.enter = enter_after_trio_scene;
  s.scene = scenes::skull_scene;
  return s;
}

// The index of the first frame drawn at or after a clock value.
std::size_t frame_from(const SceneRun& run, std::uint32_t clock) {
  std::size_t i = 0;
  while (i + 1 < run.frames.size() && run.frames[i].clock < clock) ++i;
  return i;
}

// --- Timeline, objects, blocks ---

TEST(SkullScene, RunsTwentyPhasesOnOneClockOverTheBackgroundAndLeavesItsThreeBlocksNewest) {
  std::uint8_t* banded = nullptr;
  bool light_map_banded_after = false;
  engine::Mesh scaled;
  SceneSetup s = skull("timeline", 1);
  s.prepare = [&](startup::Demo& demo, test_support::SceneTap&) { banded = demo.engine.maps.spare_light_map; };
  s.after = [&](startup::Demo& demo) {
    light_map_banded_after = demo.engine.maps.light_map == banded;
    scaled = demo.engine.mesh;
  };
  const SceneRun run = test_support::run_3d_scene(s);
  ASSERT_TRUE(run.returned);
  const std::vector<std::string> lines = run.timeline();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "mode choice=1 width=320 height=200");
  EXPECT_EQ(lines[1], "load file=fond1.scf bytes=262922");
  // Every phase runs while the clock is below its limit and the next begins there. A retrace sees
  // one tick of the clock, sometimes none or two, so a phase's line may come a tick late; phases that
  // open with a single frame of their start settings are traced when their loop begins, a frame on.
  const std::uint32_t limits[] = {610,  710,  920,  1154, 1404, 1604, 2116, 2236, 2396, 2596,
                                  2649, 2864, 3107, 3150, 3270, 3526, 3782, 3832, 4088, 4152};
  const std::set<int> frame_first = {12, 13, 14, 15, 18, 19};
  for (int n = 1; n <= 20; ++n) {
    const std::string& line = lines[static_cast<std::size_t>(n + 1)];
    const std::string prefix = "phase scene=skull_scene n=" + std::to_string(n) + " clock=";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::uint32_t clock = static_cast<std::uint32_t>(std::stoul(line.substr(prefix.size())));
    const std::uint32_t begins = n == 1 ? 0 : limits[n - 2];
    EXPECT_GE(clock, begins) << line;
    EXPECT_LE(clock, begins + (frame_first.count(n) ? 2 : 1)) << line;
  }

  // Object 5 alone, then 5 and 6, 5 to 7, 7 alone, 7 to 9; always mode 4.
  for (const ShownFrame& f : run.frames) {
    const std::uint32_t t = f.clock;
    const std::pair<int, int> range = t < 1404   ? std::pair{5, 5}
                                      : t < 2116 ? std::pair{5, 6}
                                      : t < 2396 ? std::pair{5, 7}
                                      : t < 2596 ? std::pair{7, 7}
                                                 : std::pair{7, 9};
    EXPECT_EQ(std::pair(f.first_object, f.last_object), range) << "clock " << t;
    EXPECT_EQ(f.render_mode, 4) << "clock " << t;
  }
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.frames.front().clock, 0u);
  EXPECT_EQ(run.frames.back().clock, 4151u);

  const std::string frame_bytes = std::to_string(platform::round_to_granule(320 * 200));
  EXPECT_EQ(run.blocks_after, before_skull_blocks + "," + block("fond1.scf", map_file_bytes) + ",frame_buffer:" +
                                  frame_bytes + ",background_buffer:" + frame_bytes);
  EXPECT_TRUE(run.screen_black_after);
  EXPECT_EQ(run.screen_width_after, 320);
  EXPECT_TRUE(light_map_banded_after);

  // The eyes stay shrunk: 5 and 6 to a quarter, 8 and 9 to a seventh and turned half a turn.
  const engine::Mesh store = engine::built_in_mesh();
  for (int k : {5, 6, 8, 9}) {
    const engine::IndexRange r = store.vertex_ranges[static_cast<std::size_t>(k)];
    for (int i = r.first; i <= r.last; ++i) {
      const engine::Vector3 p = store.positions[static_cast<std::size_t>(i)];
      const engine::Vector3 q = scaled.positions[static_cast<std::size_t>(i)];
      const int n = k < 7 ? 4 : 7, sign = k < 7 ? 1 : -1;
      ASSERT_EQ(q.x, sign * (p.x / n)) << "object " << k << " vertex " << i;
      ASSERT_EQ(q.y, p.y / n) << "object " << k << " vertex " << i;
      ASSERT_EQ(q.z, sign * (p.z / n)) << "object " << k << " vertex " << i;
    }
  }
}

// --- Poses and the fade ---

TEST(SkullScene, FramesTakeTheirPosesFromTheTwoTablesAndTheSingleFramesShowTheStartSettings) {
  display::Palette target{};
  SceneSetup s = skull("poses", 1);
  s.prepare = [&](startup::Demo& demo, test_support::SceneTap& tap) {
    tap.on_trace = [&](std::string_view line) {
      if (line.rfind("phase scene=skull_scene n=1 ", 0) == 0) target = demo.display.target_palette;
    };
  };
  const SceneRun run = test_support::run_3d_scene(s);
  ASSERT_TRUE(run.returned);
  auto pose = [](const ShownFrame& f, int k) { return f.poses[static_cast<std::size_t>(k)]; };

  const ShownFrame& first = run.frames[frame_from(run, 0)];
  EXPECT_EQ(first.view_distance, 500);
  EXPECT_EQ(pose(first, 5).angle_y, 1022);
  EXPECT_EQ(pose(first, 5).angle_z, 1022);
  EXPECT_EQ(pose(first, 5).offset_z, 10000);

  const ShownFrame& sliding = run.frames[frame_from(run, 1300)];  // table A: -56 per record from 1154
  ASSERT_EQ(sliding.clock, 1300u);
  EXPECT_EQ(pose(sliding, 5).offset_y, -56 * 146);

  const ShownFrame& tumble = run.frames[frame_from(run, 1604)];  // table B's first record
  ASSERT_EQ(tumble.clock, 1604u);
  for (int k : {5, 6}) {
    EXPECT_EQ(pose(tumble, k).angle_x, 0) << k;
    EXPECT_EQ(pose(tumble, k).angle_y, 0) << k;
    EXPECT_EQ(pose(tumble, k).angle_z, 0) << k;
  }

  const ShownFrame& turning = run.frames[frame_from(run, 2600)];  // j = 996
  ASSERT_EQ(turning.clock, 2600u);
  EXPECT_EQ(turning.view_distance, 196);
  for (int k : {7, 8, 9}) EXPECT_EQ(pose(turning, k).angle_y, 40) << k;

  // Phase 12 opens with one frame of its start settings, before any record of its own.
  const ShownFrame& single = run.frames[frame_from(run, 2649)];
  EXPECT_EQ(single.view_distance, 150);
  for (int k : {7, 8, 9}) EXPECT_EQ(pose(single, k).angle_y, 512) << k;
  EXPECT_EQ(pose(single, 8).offset_x, 4000);
  EXPECT_EQ(pose(single, 9).offset_x, -4000);
  EXPECT_EQ(pose(single, 8).offset_z, -6500);

  const ShownFrame& inward = run.frames[frame_from(run, 2700)];  // j = 1096: the second run, coming back
  ASSERT_EQ(inward.clock, 2700u);
  EXPECT_EQ(pose(inward, 8).offset_z, -23700 + 400 * 8);
  EXPECT_EQ(pose(inward, 9).offset_z, -23700 + 400 * 8);

  // Phase 20 fades down by the table's level 0..63 after each frame; the last frame is black.
  for (std::size_t i = frame_from(run, 4088); i < run.frames.size(); ++i) {
    const int level = static_cast<int>(run.frames[i].clock) - 4088;
    const display::Palette* written = run.fade_after(i);
    ASSERT_NE(written, nullptr) << "clock " << run.frames[i].clock;
    EXPECT_EQ(*written, faded(target, FadeOp::down, level)) << "clock " << run.frames[i].clock;
  }
  EXPECT_EQ(*run.fade_after(run.frames.size() - 1), display::Palette{});
  EXPECT_EQ(run.palettes.back(), display::Palette{});
}

// --- The skull's face slots ---

TEST(SkullScene, TheSkullsFaceSlotsComeBackExactlyAfterTheEyesWereSortedWithThem) {
  using Faces = std::vector<engine::FaceRecord>;
  auto skull_faces = [](const startup::Demo& demo) {
    const engine::IndexRange r = demo.engine.mesh.face_ranges[7];
    return Faces(demo.engine.mesh.faces.begin() + r.first, demo.engine.mesh.faces.begin() + r.last + 1);
  };
  Faces saved, during, restored;
  SceneSetup s = skull("faces", 1);
  s.prepare = [&](startup::Demo& demo, test_support::SceneTap& tap) {
    // The phase line comes after the phase's start settings and before its first frame.
    tap.on_trace = [&](std::string_view line) {
      if (line.rfind("phase scene=skull_scene n=8 ", 0) == 0) saved = skull_faces(demo);
      if (line.rfind("phase scene=skull_scene n=9 ", 0) == 0) during = skull_faces(demo);
      if (line.rfind("phase scene=skull_scene n=10 ", 0) == 0) restored = skull_faces(demo);
    };
  };
  const SceneRun run = test_support::run_3d_scene(s);
  ASSERT_TRUE(run.returned);
  if (saved.empty()) GTEST_SKIP() << "the build carries no mesh";
  EXPECT_NE(during, saved) << "drawing 5 to 7 together moves faces across the skull's slots";
  EXPECT_EQ(restored, saved);
}

// --- Escape ---

struct EscapeCase {
  const char* what;
  double seconds;
  std::string last_phase;
  platform::MachineTime within;
};

TEST(SkullScene, EscapeEndsTheProgramAfterTheNextLoopFrame) {
  // When phase 12's loop begins; its single frame was shown one retrace before.
  const SceneRun quiet = test_support::run_3d_scene(skull("escape_quiet", 1));
  platform::MachineTime phase_12 = 0;
  for (const test_support::TimedLine& l : quiet.lines)
    if (l.line.rfind("phase scene=skull_scene n=12 ", 0) == 0) phase_12 = l.at;
  ASSERT_GT(phase_12, 0u);
  const double during_single_frame = static_cast<double>(phase_12 - 3 * one_retrace / 4) / platform::pit_clock_hz;

  const EscapeCase cases[] = {
      {"object 5 alone", 5.0, "n=1", one_retrace},
      {"the skull alone", 36.0, "n=10", one_retrace},
      {"the fade out", 59.0, "n=20", one_retrace},
      // The single frame is not followed by the test: the first loop frame ends the program.
      {"phase 12's single frame", during_single_frame, "n=12", 2 * one_retrace},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneRun run =
        test_support::run_3d_scene(skull("escape_" + c.last_phase.substr(2), 1, test_support::escape_at(c.seconds)));
    test_support::expect_ended_by_escape(run, c.seconds, c.last_phase, c.within);
    if (c.within > one_retrace) {
      EXPECT_GT(run.ended_at, at_seconds(c.seconds) + one_retrace);
    }
  }
}

}  // namespace
