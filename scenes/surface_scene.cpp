#include "scenes/surface_scene.h"

#include <algorithm>

#include "display/backgrounds.h"
#include "display/palette_ops.h"
#include "display/picture_loading.h"
#include "display/pictures.h"
#include "display/video.h"
#include "engine/engine.h"
#include "scenes/path_tables.h"
#include "scenes/render_link.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

constexpr std::string_view scene = "surface_scene";
constexpr int machine_part = 11, machine_base = 12, first_star = 13, last_star = 16;
constexpr std::uint8_t untextured_style = 3;  // drawn from second_texture alone: surfmap's colours

struct StartPose {
  int object;
  std::int16_t x, y, z;
  std::uint16_t ax, ay, az;
};

// The two machine parts in front, the four stars far out on four sides.
constexpr StartPose start_poses[] = {
    {11, 1500, 10250, 2500, 256, 256, 0},  {12, -1500, 12000, -11000, 256, 256, 0},
    {13, 0, 32700, 0, 0, 0, 0},            {14, 0, -32700, 0, 0, 0, 0},
    {15, -32700, 0, 0, 0, 0, 0},           {16, 32700, 0, 0, 0, 0, 0},
};

engine::ObjectPose& pose(startup::Demo& demo, int object) { return demo.engine.poses[static_cast<std::size_t>(object)]; }

void select(startup::Demo& demo, int first, int last) {
  demo.engine.first_object = first;
  demo.engine.last_object = last;
  engine::select_objects(demo.engine);
}

void clear_and_show(startup::Demo& demo) {
  display::clear_frame(demo.display);
  display::present_frame(demo.display, demo.machine);
}

void draw(startup::Demo& demo) {
  display::clear_frame(demo.display);
  render_3d_frame(demo);
}

std::int16_t w0(const startup::Demo& demo, std::uint32_t record) { return path_word(demo.path_table, surface_path, record, 0); }
std::uint16_t angle0(const startup::Demo& demo, std::uint32_t record) { return path_angle(demo.path_table, surface_path, record, 0); }
std::uint16_t angle1(const startup::Demo& demo, std::uint32_t record) { return path_angle(demo.path_table, surface_path, record, 1); }

void set_up(startup::Demo& demo) {
  platform::Machine& m = demo.machine;
  display::Display& d = demo.display;
  reset_scene_clock(demo);
  clear_and_show(demo);
  // The skull scene's background, its frame buffer and fond1.scf are the newest blocks.
  display::free_background(d, m);
  m.free_last_block();

  const display::ColorixPicture surfmap =
      display::load_picture(m, "surfmap.scf", display::map_picture_width, display::map_picture_height);
  std::copy_n(surfmap.palette(), 48,
              d.target_palette.begin() + display::background_colour_base * 3);
  display::write_palette(m, d.target_palette);
  std::uint8_t* surface_pixels = surfmap.pixels();
  for (std::uint32_t i = 0; i < 512 * 512; ++i)
    surface_pixels[i] = static_cast<std::uint8_t>(surface_pixels[i] + display::background_colour_base);
  demo.engine.maps.second_texture = surface_pixels;
  display::read_palette(m, d.base_colours);

  display::load_texture(d, m, "star_map.scf");
  demo.engine.maps.texture = d.current_texture;
  display::build_colour_bands(d);
  display::write_palette(m, d.base_colours);

  display::allocate_frame_buffer(d, m);
  link_engine_to_display(demo);
  clear_and_show(demo);

  select(demo, machine_part, machine_base);
  for (int object : {machine_part, machine_base}) {
    demo.engine.face_style[static_cast<std::size_t>(object)] = untextured_style;
    engine::apply_face_style(demo.engine, object);
  }
  demo.engine.view_distance = 200;
  demo.engine.render_mode = 4;
  m.set_last_key(0);
  for (const StartPose& p : start_poses) pose(demo, p.object) = engine::ObjectPose{p.x, p.y, p.z, p.ax, p.ay, p.az};

  build_surface_path(demo.path_table, demo.engine.cos_table);
  engine::save_object_faces(demo.engine, machine_part, machine_base);
  reset_scene_clock(demo);
}

void rock_machine(startup::Demo& demo, std::uint32_t record, int first, int last) {
  for (int object = first; object <= last; ++object) pose(demo, object).angle_z = angle0(demo, record);
}

void turn_stars(startup::Demo& demo, std::uint32_t record, bool roll) {
  const std::uint16_t turn = angle1(demo, record);
  const std::uint16_t quarter_on = platform::angle_mask(turn + 256);
  pose(demo, 15).angle_y = pose(demo, 16).angle_y = turn;
  pose(demo, 13).angle_x = pose(demo, 14).angle_x = quarter_on;
  if (roll)
    for (int star = first_star; star <= last_star; ++star) pose(demo, star).angle_z = quarter_on;
}

}  // namespace

void surface_scene(startup::Demo& demo) {
  set_up(demo);

  // The machine comes closer.
  run_phase(demo, {scene, 1, 80, LimitTest::below}, [&](PhaseFrame f) {
    demo.engine.view_distance = w0(demo, f.record);
    draw(demo);
  });

  // It turns about y while its parts slide into place.
  demo.engine.view_distance = 250;
  run_phase(demo, {scene, 2, 592, LimitTest::below}, [&](PhaseFrame f) {
    const std::uint16_t turn = angle0(demo, f.record);
    const std::int16_t slide = path_word(demo.path_table, surface_path, f.record, 1);
    pose(demo, machine_part).angle_y = pose(demo, machine_base).angle_y = turn;
    pose(demo, machine_base).offset_y = slide;
    pose(demo, machine_part).offset_y = platform::wrap16(slide - 1750);
    draw(demo);
  });

  // It rocks about z.
  pose(demo, machine_part).offset_y = -1750;
  pose(demo, machine_part).angle_y = 256;
  pose(demo, machine_base).offset_y = 0;
  pose(demo, machine_base).angle_y = 256;
  draw(demo);
  run_phase(demo, {scene, 3, 700, LimitTest::below}, [&](PhaseFrame f) {
    rock_machine(demo, f.record, machine_part, machine_base);
    draw(demo);
  });

  // With a flash the stars join, turning.
  select(demo, machine_part, last_star);
  white_flash(demo);
  run_phase(demo, {scene, 4, 1292, LimitTest::below}, [&](PhaseFrame f) {
    rock_machine(demo, f.record, machine_part, machine_base);
    turn_stars(demo, f.record, false);
    draw(demo);
  });
  run_phase(demo, {scene, 5, 1826, LimitTest::below}, [&](PhaseFrame f) {
    rock_machine(demo, f.record, machine_part, machine_base);
    turn_stars(demo, f.record, true);
    draw(demo);
  });

  // A second flash and the stars are gone; a third and only the base is left.
  engine::restore_object_faces(demo.engine, machine_part, machine_base);
  white_flash(demo);
  select(demo, machine_part, machine_base);
  run_phase(demo, {scene, 6, 1900, LimitTest::below}, [&](PhaseFrame f) {
    rock_machine(demo, f.record, machine_part, machine_base);
    draw(demo);
  });
  engine::restore_object_faces(demo.engine, machine_part, machine_base);
  white_flash(demo);
  select(demo, machine_base, machine_base);
  run_phase(demo, {scene, 7, 1960, LimitTest::below}, [&](PhaseFrame f) {
    rock_machine(demo, f.record, machine_base, machine_base);
    draw(demo);
  });

  white_flash(demo);
  stop_music(demo, demo.scenes);
  clear_and_show(demo);
}

}  // namespace scenes
