#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "display/backgrounds.h"
#include "display/colorix.h"
#include "display/palette_ops.h"
#include "display/pictures.h"
#include "display/video.h"
#include "engine/map_builders.h"
#include "scene_3d_support.h"
#include "scenes/scene_ops.h"
#include "scenes/trio_scene.h"

namespace {

using test_support::at_seconds;
using test_support::block;
using test_support::FadeOp;
using test_support::one_retrace;
using test_support::SceneRun;
using test_support::SceneSetup;

// The state the bump scene hands on: the pair scene's preparation (spare light map with the banded
// map, the playing module, map.scf as texture with its colours in base_colours, the two bump maps,
// the bump buffers and picture as frame_buffer), 320x200 set, the chosen mode's geometry published.
void enter_after_bump_scene(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  engine::Engine& e = demo.engine;
  display::set_video_mode(d, m);
  display::publish_geometry(d);
  e.maps.spare_light_map = m.alloc_required(engine::map_bytes, "spare_light_map");
  m.alloc_required(5000, "morceau2.mxm");
  engine::build_banded_light_map(e);
  display::load_texture(d, m, "map.scf");
  e.maps.texture = d.current_texture;
  engine::build_bump_maps(e, m, d.base_colours.data());
  m.alloc_required(260176, "bump_normals");
  m.alloc_required(65044, "bump_screen");
  display::load_as_frame(d, m, "gfx1b.scx");
  const int chosen = d.resolution_choice;
  d.resolution_choice = 1;
  display::set_video_mode(d, m);
  d.resolution_choice = chosen;
  m.enable_key_capture();
  // A key pressed before the scene must not end it.
  m.set_last_key(scenes::escape_scan_code);
}

const std::string start_up_blocks = "path_table:102400,radial_light_map:262144,radial_light_map_high:262144";
const std::string before_trio_blocks = start_up_blocks + ",spare_light_map:262144,morceau2.mxm:8192";
const std::uint32_t map_file_bytes = display::colorix_file_bytes(512, 512);

SceneSetup trio(std::string name, int choice, std::string keys = "") {
  SceneSetup s;
  s.name = "trio_" + std::move(name);
  s.resolution_choice = choice;
  s.keys = std::move(keys);
  s.enter = enter_after_bump_scene;
  s.scene = scenes::object_trio;
  return s;
}

std::vector<std::uint8_t> data_file(const std::string& name) {
  std::ifstream in(std::string(ZEPHYRA_BINARY_DIR "/data/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// --- Timeline, objects, blocks ---

TEST(TrioScene, RunsEightPhasesOnOneClockThenThePageAndLeavesTheSkullMapsAsTheNewestBlocks) {
  std::uint8_t* radial = nullptr;
  bool light_map_radial_after = false;
  std::vector<std::uint8_t> eye_pixels_after;
  SceneSetup s = trio("timeline", 1);
  s.prepare = [&](startup::Demo& demo, test_support::SceneTap&) { radial = demo.engine.maps.light_map; };
  s.after = [&](startup::Demo& demo) {
    light_map_radial_after = demo.engine.maps.light_map == radial;
    const std::uint8_t* p = demo.scenes.skull_pictures.eye_map.pixels();
    eye_pixels_after.assign(p, p + 512 * 512);
  };
  const SceneRun run = test_support::run_3d_scene(s);
  ASSERT_TRUE(run.returned);
  const std::vector<std::string> expected = {
      "mode choice=1 width=320 height=200",
      "load file=fond2.scf bytes=262922",
      "phase scene=trio_scene n=1 clock=0",
      "phase scene=trio_scene n=2 clock=1050",
      "phase scene=trio_scene n=3 clock=1171",
      "phase scene=trio_scene n=4 clock=1291",
      "phase scene=trio_scene n=5 clock=1921",
      "phase scene=trio_scene n=6 clock=2041",
      "phase scene=trio_scene n=7 clock=2161",
      "phase scene=trio_scene n=8 clock=2441",
      "load file=gfx2.scf bytes=307978",
      "mode choice=2 width=640 height=480",
      "phase scene=trio_scene n=9 clock=0",
      "load file=skullmap.scf bytes=262922",
      "load file=eyemap.scf bytes=262922",
      "phase scene=trio_scene n=10 clock=71",
      "phase scene=trio_scene n=11 clock=0",
  };
  EXPECT_EQ(run.timeline(), expected);

  // Object 2 in mode 5 until the first white, then object 3 and object 4 in mode 4.
  for (const test_support::ShownFrame& f : run.frames) {
    const int object = f.clock <= 1170 ? 2 : f.clock <= 2040 ? 3 : 4;
    EXPECT_EQ(f.first_object, object) << "clock " << f.clock;
    EXPECT_EQ(f.last_object, object) << "clock " << f.clock;
    EXPECT_EQ(f.render_mode, object == 2 ? 5 : 4) << "clock " << f.clock;
  }
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.frames.front().clock, 0u);
  EXPECT_EQ(run.frames.back().clock, 2510u);

  EXPECT_EQ(run.blocks_after,
            before_trio_blocks + "," + block("skullmap.scf", map_file_bytes) + "," + block("eyemap.scf", map_file_bytes));
  EXPECT_TRUE(light_map_radial_after);
  EXPECT_EQ(run.screen_width_after, 640);
  EXPECT_TRUE(run.screen_black_after);
  // eyemap.scf's colours 0..7 became 8..15.
  const std::vector<std::uint8_t> eyemap = data_file("eyemap.scf");
  ASSERT_EQ(eyemap.size(), map_file_bytes);
  for (std::size_t i = 0; i < eye_pixels_after.size(); i += 997)
    ASSERT_EQ(eye_pixels_after[i], static_cast<std::uint8_t>(eyemap[778 + i] + 8)) << "pixel " << i;
}

}  // namespace
