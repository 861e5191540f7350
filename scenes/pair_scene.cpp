#include "scenes/pair_scene.h"

#include "display/palette_ops.h"
#include "display/pictures.h"
#include "display/video.h"
#include "engine/map_builders.h"
#include "scenes/bump_lighting.h"
#include "scenes/fire_palette.h"
#include "scenes/path_tables.h"
#include "scenes/picture_pages.h"
#include "scenes/render_link.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

// Object 0 comes down alone while the clock is at most 396; then the clock starts again and the
// pair spins, recedes from 1095 on and fades out over its last 64 ticks.
constexpr Phase descent{pair_scene_name, 1, 396, LimitTest::at_most};
constexpr Phase spin{pair_scene_name, 2, 1094, LimitTest::at_most};
constexpr Phase recede{pair_scene_name, 3, 2117, LimitTest::at_most};
constexpr Phase fade{pair_scene_name, 4, 2181, LimitTest::at_most};

constexpr std::uint16_t quarter_turn = 256;
constexpr std::int32_t first_view_distance = 150;
constexpr std::uint8_t high_map_style = 2;  // faces of any style but 1 sample second_texture
constexpr int vga_choice = 1;

std::uint16_t angle(const startup::Demo& demo, const PathLayout& table, std::uint32_t record, std::uint32_t w) {
  return path_angle(demo.path_table, table, record, w);
}
std::int16_t signed_word(const startup::Demo& demo, const PathLayout& table, std::uint32_t record, std::uint32_t w) {
  return path_word(demo.path_table, table, record, w);
}

void draw(startup::Demo& demo) {
  display::clear_frame(demo.display);
  render_3d_frame(demo);
}

// Object 1 rises into place and spins about y in every frame of phases 2 to 4.
void place_second_object(startup::Demo& demo, std::uint32_t record) {
  engine::ObjectPose& pose = demo.engine.poses[1];
  pose.offset_y = signed_word(demo, pair_path_b, record, 2);
  pose.angle_y = angle(demo, pair_path_b, record, 3);
}

void set_up(startup::Demo& demo, std::uint8_t*& kept_texture) {
  display::Display& d = demo.display;
  engine::Engine& e = demo.engine;
  platform::Machine& m = demo.machine;
  link_engine_to_display(demo);
  display::clear_frame(d);
  display::present_frame(d, m);
  // The objects wear the light maps themselves: object 0 the low map through texture, object 1 the
  // high map through second_texture.
  kept_texture = e.maps.texture;
  e.maps.texture = e.maps.light_map;
  reset_scene_clock(demo);
  build_pair_path(demo.path_table);
  display::gradient_palette(m);
  display::read_palette(m, d.target_palette);
  e.first_object = 0;
  e.last_object = 0;
  engine::select_objects(e);
  e.face_style[1] = high_map_style;
  engine::apply_face_style(e, 1);
  e.view_distance = first_view_distance;
  e.poses[0].offset_x = 0;
  e.poses[0].offset_y = 0;
  e.poses[0].angle_y = 0;
  e.poses[0].angle_z = 0;
  e.poses[1].offset_x = 0;
  e.poses[1].offset_y = 0;
  e.poses[1].angle_x = quarter_turn;
  e.poses[1].angle_z = 0;
  m.set_last_key(0);
  e.render_mode = 2;
}

void run_3d_phases(startup::Demo& demo) {
  engine::Engine& e = demo.engine;
  engine::ObjectPose& first = e.poses[0];
  run_phase(demo, descent, [&](const PhaseFrame& f) {
    first.angle_x = angle(demo, pair_path_a, f.record, 0);
    first.offset_y = signed_word(demo, pair_path_a, f.record, 1);
    draw(demo);
  });

  reset_scene_clock(demo);
  e.first_object = 0;
  e.last_object = 1;
  engine::select_objects(e);
  run_phase(demo, spin, [&](const PhaseFrame& f) {
    first.angle_x = angle(demo, pair_path_b, f.record, 0);
    first.offset_y = signed_word(demo, pair_path_b, f.record, 1);
    place_second_object(demo, f.record);
    draw(demo);
  });
  // Phases 3 and 4 count on from the same zero.
  run_phase(demo, recede, [&](const PhaseFrame& f) {
    first.angle_x = angle(demo, pair_path_b, f.record, 0);
    first.offset_y = 0;
    e.view_distance = signed_word(demo, pair_path_b, f.record, 1);
    place_second_object(demo, f.record);
    draw(demo);
  });
  run_phase(demo, fade, [&](const PhaseFrame& f) {
    first.angle_x = quarter_turn;
    first.offset_y = 0;
    demo.display.fade_level = static_cast<std::uint8_t>(signed_word(demo, pair_path_b, f.record, 0));
    e.view_distance = signed_word(demo, pair_path_b, f.record, 1);
    place_second_object(demo, f.record);
    // The fade is written before the frame is drawn, so the last frame shows on a black palette.
    display::clear_frame(demo.display);
    display::fade_down(demo.display, demo.machine);
    render_3d_frame(demo);
  });
}

void send_fire_palette(platform::Machine& machine) {
  display::Palette fire{};
  build_fire_palette(fire.data());
  machine.dac_write(0, fire.data(), fire_palette_entries);
}

// What the next two scenes draw with, in block order above the start-up blocks: the banded map,
// music 2, map.scf, its two bump maps, the bump normals and screen, and the bump picture.
void prepare_next_scenes(startup::Demo& demo) {
  display::Display& d = demo.display;
  engine::Engine& e = demo.engine;
  platform::Machine& m = demo.machine;
  SceneState& state = demo.scenes;
  // Music 1 lives in the block under the frame buffer: the player lets go of it first.
  stop_music(demo, state);
  m.free_last_block();  // this scene's frame_buffer
  m.free_last_block();  // morceau1.mxm
  d.frame_buffer = nullptr;
  e.frame_buffer = nullptr;

  e.maps.spare_light_map = m.alloc_required(engine::map_bytes, "spare_light_map");
  const platform::LoadedFile music = m.load_file(second_music);
  engine::build_banded_light_map(e);
  display::load_texture(d, m, trio_texture);
  e.maps.texture = d.current_texture;
  engine::build_bump_maps(e, m, d.base_colours.data());
  build_light_path(demo.path_table, e.cos_table);

  state.bump.normals = m.alloc_required(bump_normals_bytes, "bump_normals");
  state.bump.screen = m.alloc_required(bump_screen_bytes, "bump_screen");
  display::load_as_frame(d, m, bump_picture);
  build_bump_normals(d.frame_buffer, state.bump.normals);

  // The bump scene runs in 320x200; the choice of the menu stays for the 3D scenes after it.
  const int chosen = d.resolution_choice;
  d.resolution_choice = vga_choice;
  display::set_video_mode(d, m);
  d.resolution_choice = chosen;
  send_fire_palette(m);
  start_music(demo, state, music, second_music);
}

}  // namespace

void pair_scene(startup::Demo& demo) {
  std::uint8_t* kept_texture = nullptr;
  set_up(demo, kept_texture);
  run_3d_phases(demo);
  demo.engine.maps.texture = kept_texture;
  interlude_page(demo, pair_closing_page);
  prepare_next_scenes(demo);
}

}  // namespace scenes
