#include "scenes/trio_scene.h"

#include <utility>

#include "display/backgrounds.h"
#include "display/palette_ops.h"
#include "display/picture_loading.h"
#include "display/video.h"
#include "scenes/path_tables.h"
#include "scenes/picture_pages.h"
#include "scenes/render_link.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

constexpr std::string_view scene = "trio_scene";
constexpr std::uint32_t map_pixels = 512 * 512;
// eyemap.scf's colours 0..7 move to 8..15, beside the skull's 0..7 in the same bands.
constexpr std::uint8_t eye_colour_shift = 8;

enum class Reach { offset_x, view_distance };
using Fade = void (*)(display::Display&, platform::Machine&);
// A fade level from the clock a frame stands for; only its low 8 bits count.
using Level = std::uint8_t (*)(std::uint32_t t);

struct TrioPhase {
  Phase phase;
  int object;
  Reach reach;
  Fade fade = nullptr;  // run after each frame, when there is one
  Level level = nullptr;
};

constexpr std::uint8_t low_byte(std::int64_t v) { return static_cast<std::uint8_t>(v); }

// Object 2 flies in on its arm, comes close and brightens to white; object 3 comes out of the white,
// is shown and brightens again; object 4 comes out of the white, is shown and fades to black.
constexpr TrioPhase fly_in{{scene, 1, 1050, LimitTest::below}, 2, Reach::offset_x};
constexpr TrioPhase first_white{{scene, 2, 1170, LimitTest::at_most}, 2, Reach::view_distance, display::brighten,
                                [](std::uint32_t t) { return low_byte((std::int64_t{t} - 1050) >> 1); }};
constexpr TrioPhase second_from_white{{scene, 3, 1290, LimitTest::at_most}, 3, Reach::view_distance,
                                      display::fade_from_white,
                                      [](std::uint32_t t) { return low_byte(63 - ((std::int64_t{t} - 1170) >> 1)); }};
constexpr TrioPhase second_shown{{scene, 4, 1920, LimitTest::at_most}, 3, Reach::view_distance};
constexpr TrioPhase second_white{{scene, 5, 2040, LimitTest::at_most}, 3, Reach::view_distance, display::brighten,
                                 [](std::uint32_t t) { return low_byte((std::int64_t{t} - 1920) >> 1); }};
constexpr TrioPhase third_from_white{{scene, 6, 2160, LimitTest::at_most}, 4, Reach::view_distance,
                                     display::fade_from_white,
                                     [](std::uint32_t t) { return low_byte(63 - ((std::int64_t{t} - 2040) >> 1)); }};
// Level 0 puts the full palette back on every frame.
constexpr TrioPhase third_shown{{scene, 7, 2440, LimitTest::at_most}, 4, Reach::view_distance, display::brighten,
                                [](std::uint32_t) { return std::uint8_t{0}; }};
constexpr TrioPhase fade_out{{scene, 8, 2510, LimitTest::at_most}, 4, Reach::view_distance, display::fade_down,
                             [](std::uint32_t t) { return low_byte(std::int64_t{t} - 2440); }};

void run_trio_phase(startup::Demo& demo, const TrioPhase& p) {
  run_phase(demo, p.phase, [&](PhaseFrame f) {
    const std::uint8_t* table = demo.path_table;
    // w0 is object 2's x offset while it flies in, then the view distance; w1..w3 the three angles.
    const std::int16_t reach = path_word(table, trio_path, f.record, 0);
    engine::ObjectPose& pose = demo.engine.poses[static_cast<std::size_t>(p.object)];
    if (p.reach == Reach::offset_x) pose.offset_x = reach;
    else demo.engine.view_distance = reach;
    pose.angle_x = path_angle(table, trio_path, f.record, 1);
    pose.angle_y = path_angle(table, trio_path, f.record, 2);
    pose.angle_z = path_angle(table, trio_path, f.record, 3);
    render_3d_frame_on_background(demo);
    if (p.fade != nullptr) {
      // The level follows the clock the record stands for, so a late frame repeats the last level.
      demo.display.fade_level = p.level(f.record);
      p.fade(demo.display, demo.machine);
    }
  });
}

// Only object k is drawn, with its offsets cleared.
void show_only(startup::Demo& demo, int k) {
  engine::Engine& e = demo.engine;
  e.first_object = k;
  e.last_object = k;
  engine::ObjectPose& pose = e.poses[static_cast<std::size_t>(k)];
  pose.offset_x = pose.offset_y = pose.offset_z = 0;
  engine::select_objects(e);
}

// After a fade to white: level 0 of fade_from_white is the scene's own palette.
void full_palette(startup::Demo& demo) {
  demo.display.fade_level = 0;
  display::fade_from_white(demo.display, demo.machine);
}

void exchange_light_maps(engine::Engine& e) { std::swap(e.maps.light_map, e.maps.spare_light_map); }

void set_up(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  engine::Engine& e = demo.engine;
  // The bump scene's picture, bump_screen and bump_normals, newest first.
  for (int i = 0; i < 3; ++i) m.free_last_block();
  d.frame_buffer = nullptr;
  demo.scenes.bump = {};
  display::set_video_mode(d, m);
  display::load_background(d, m, "fond2.scf");
  link_engine_to_display(demo);
  // map.scf's 16 colours, put in base_colours by load_texture, become 15 bands in 0..239.
  display::build_colour_bands(d);
  exchange_light_maps(e);  // light_map is now the banded map
  reset_scene_clock(demo);
  build_trio_path(demo.path_table);
  display::write_palette(m, d.base_colours);
  // fond2.scf's colours into 240..255; target_palette then holds the whole DAC.
  display::insert_background_colours(d, m);
  e.first_object = 2;
  e.last_object = 2;
  engine::select_objects(e);
  e.view_distance = 200;
  e.poses[2].offset_y = 0;
  e.poses[2].offset_z = 0;
  m.set_last_key(0);
  e.render_mode = 5;
}

// During the closing page: the trio's maps go, the skull scene's come.
void load_skull_pictures(startup::Demo& demo) {
  platform::Machine& m = demo.machine;
  // fond2.scf, bump_row_map, bump_column_map, map.scf, newest first.
  for (int i = 0; i < 4; ++i) m.free_last_block();
  demo.display.background_picture = nullptr;
  demo.display.current_texture = nullptr;
  engine::MapSlots& maps = demo.engine.maps;
  maps.bump_row_map = maps.bump_column_map = maps.texture = nullptr;
  demo.engine.bump_texels = {};  // packed from the maps just released

  SkullPictures& held = demo.scenes.skull_pictures;
  held.skull_map = display::load_picture(m, "skullmap.scf", display::map_picture_width, display::map_picture_height);
  held.eye_map = display::load_picture(m, "eyemap.scf", display::map_picture_width, display::map_picture_height);
  std::uint8_t* eye_pixels = held.eye_map.pixels();
  for (std::uint32_t i = 0; i < map_pixels; ++i) eye_pixels[i] = static_cast<std::uint8_t>(eye_pixels[i] + eye_colour_shift);
}

void closing(startup::Demo& demo) {
  demo.display.fade_level = display::dac_max;
  display::fade_down(demo.display, demo.machine);
  exchange_light_maps(demo.engine);  // light_map is the radial map again
  display::free_background(demo.display, demo.machine);
  interlude_page(demo, trio_closing_page, [&] { load_skull_pictures(demo); });
}

}  // namespace

void trio_scene(startup::Demo& demo) {
  engine::Engine& e = demo.engine;
  set_up(demo);
  run_trio_phase(demo, fly_in);
  e.poses[2].offset_x = 0;
  run_trio_phase(demo, first_white);
  show_only(demo, 3);
  e.render_mode = 4;
  run_trio_phase(demo, second_from_white);
  full_palette(demo);
  run_trio_phase(demo, second_shown);
  run_trio_phase(demo, second_white);
  show_only(demo, 4);
  run_trio_phase(demo, third_from_white);
  full_palette(demo);
  run_trio_phase(demo, third_shown);
  run_trio_phase(demo, fade_out);
  closing(demo);
}

}  // namespace scenes
