/*
 * Plays twenty phases of objects 5 to 9 over a background picture. After set_up has filled the
 * path table and prepared mode, colours, maps and objects, skull_scene walks skull_phases in
 * order. In each frame the clock selects a record, the phase's per_frame copies its words into
 * poses or the view distance, and the engine draws. The clock is reset once, so phase limits are
 * clock values of the whole scene. Poses, object range and view distance carry over between
 * phases, so a row writes just what changes and depends on the rows before it.
 */
#include "scenes/skull_scene.h"

#include <algorithm>
#include <array>
#include <utility>

#include "display/backgrounds.h"
#include "display/palette_ops.h"
#include "display/video.h"
#include "scenes/path_tables.h"
#include "scenes/render_link.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

constexpr std::string_view scene = "skull_scene";
// Table A is read with the clock itself, table B from the clock at which table A ends.
constexpr std::uint32_t table_b_start = skull_path_b.offset / skull_path_a.record_bytes;
// Table A is 1604 records of 4 bytes, so table B starts at byte 6416, and 6416 / 4 gives 1604
// again. This holds only while table B follows table A directly.
static_assert(table_b_start == skull_path_a.records);

constexpr int eye_5 = 5, eye_6 = 6, skull = 7, eye_8 = 8, eye_9 = 9;
// Angles count 1024 steps to a full turn.
constexpr std::uint16_t half_turn = 512;
// Must agree with the generator: the nod of phase 15 and the third word of phase 17 both start
// from 160.
constexpr std::uint16_t skull_nod = 160;  // object 7 tilted about x
// Eight colours of three bytes, 24 in all; the eyes' colours follow at bytes 24 to 47.
constexpr std::size_t skull_colour_bytes = 8 * 3;

// The record a frame reads, in the table of its phase. Each phase reads only the words its
// generator wrote: offsets and distances signed, angles unsigned.
struct SkullRecord {
  const std::uint8_t* path_table;
  const PathLayout& table;
  std::uint32_t index;

  std::int16_t word(std::uint32_t w) const { return path_word(path_table, table, index, w); }
  std::uint16_t angle(std::uint32_t w) const { return path_angle(path_table, table, index, w); }
};

using Apply = void (*)(engine::Engine&, const SkullRecord&);
using Settings = void (*)(engine::Engine&);

// One row of the scene's script. The start and frame_first members are optional, but per_frame is
// called without a null test, so every row must supply it.
struct SkullPhase {
  Phase phase;
  const PathLayout* table;
  Settings start = nullptr;  // written once before the phase's first frame
  bool frame_first = false;  // one frame with the start settings, no record, no Escape test
  Apply per_frame = nullptr;
  bool fade_by_w1 = false;   // fade_down after each frame with the low byte of w1
};

engine::ObjectPose& pose(engine::Engine& e, int k) { return e.poses[static_cast<std::size_t>(k)]; }

// Both bounds are written before select_objects runs, so change the drawn objects through this
// function.
void range(engine::Engine& e, int first, int last) {
  e.first_object = first;
  e.last_object = last;
  engine::select_objects(e);
}

void clear_angles(engine::ObjectPose& p) { p.angle_x = p.angle_y = p.angle_z = 0; }

void angle_y_of_7_8_9(engine::Engine& e, std::uint16_t a) {
  for (int k : {skull, eye_8, eye_9}) pose(e, k).angle_y = a;
}

// The strict test makes one phase's limit the next one's first clock value: phase 1 ends with
// record 609 and phase 2 begins at 610.
constexpr Phase phase(int n, std::uint32_t limit, std::uint32_t offset) {
  return {scene, n, limit, LimitTest::below, offset};
}
constexpr Phase a_phase(int n, std::uint32_t limit) { return phase(n, limit, 0); }
// Clock 1604 gives record 0, and phase 20's last clock value, 4151, gives record 2547, the last in
// table B.
constexpr Phase b_phase(int n, std::uint32_t limit) { return phase(n, limit, table_b_start); }

// Object 5 alone; then 5 and 6; then 5 to 7; the skull alone; the skull between 8 and 9.
const std::array<SkullPhase, 20> skull_phases{{
    {a_phase(1, 610), &skull_path_a, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) {
       // The view distance falls from 500 at record 0 to 100 at record 400 and stays there.
       e.view_distance = r.word(0);
       pose(e, eye_5).angle_y = pose(e, eye_5).angle_z = r.angle(1);
     }},
    {a_phase(2, 710), &skull_path_a, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) {
       pose(e, eye_5).angle_x = r.angle(0);
       pose(e, eye_5).angle_y = pose(e, eye_5).angle_z = r.angle(1);
     }},
    {a_phase(3, 920), &skull_path_a, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) { pose(e, eye_5).angle_y = pose(e, eye_5).angle_z = r.angle(1); }},
    {a_phase(4, 1154), &skull_path_a, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) { pose(e, eye_5).angle_z = r.angle(0); }},
    {a_phase(5, 1404), &skull_path_a, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) { pose(e, eye_5).offset_y = r.word(0); }},
    {a_phase(6, 1604), &skull_path_a,
     [](engine::Engine& e) {
       range(e, eye_5, eye_6);
       // Assigning a whole pose returns the unnamed fields to their defaults, which drops the
       // offset_y and angle_z left by phases 4 and 5.
       pose(e, eye_5) = {.offset_x = 30000};
       pose(e, eye_6) = {.offset_x = -30000};
     },
     false,
     [](engine::Engine& e, const SkullRecord& r) {
       pose(e, eye_5).offset_x = r.word(0);
       pose(e, eye_6).offset_x = r.word(1);
     }},
    {b_phase(7, 2116), &skull_path_b, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) {
       for (int k : {eye_5, eye_6}) {
         pose(e, k).angle_x = r.angle(0);
         pose(e, k).angle_y = r.angle(1);
         pose(e, k).angle_z = r.angle(2);
       }
     }},
    {b_phase(8, 2236), &skull_path_b,
     [](engine::Engine& e) {
       // Phase 7's last record holds angle 1016, not 0, so the eyes are squared up here.
       clear_angles(pose(e, eye_5));
       clear_angles(pose(e, eye_6));
       range(e, eye_5, skull);
       // Drawing 5 to 7 together sorts their faces across the objects' slots; the skull's own are
       // put back before it is drawn alone.
       engine::save_object_faces(e, skull, skull);
       pose(e, skull).offset_x = pose(e, skull).offset_z = 0;
       clear_angles(pose(e, skull));
     },
     false, [](engine::Engine& e, const SkullRecord& r) { pose(e, skull).offset_y = r.word(1); }},
    {b_phase(9, 2396), &skull_path_b, [](engine::Engine& e) { pose(e, skull).offset_y = 5000; }, false,
     [](engine::Engine& e, const SkullRecord& r) { pose(e, skull).angle_x = r.angle(1); }},
    {b_phase(10, 2596), &skull_path_b,
     [](engine::Engine& e) {
       // Restore the saved faces before the skull becomes the only object drawn.
       engine::restore_object_faces(e, skull, skull);
       pose(e, skull).angle_x = skull_nod;
       range(e, skull, skull);
     },
     false,
     [](engine::Engine& e, const SkullRecord& r) {
       // Over 200 records the offset goes from 5000 to 2500 while the view distance grows from 100
       // to 200.
       pose(e, skull).offset_y = r.word(0);
       e.view_distance = r.word(1);
     }},
    {b_phase(11, 2649), &skull_path_b,
     [](engine::Engine& e) {
       range(e, skull, eye_9);
       pose(e, skull).offset_y = 0;
       pose(e, eye_8) = {.offset_x = 4000, .offset_y = 1500, .offset_z = -6500};
       pose(e, eye_9) = {.offset_x = -4000, .offset_y = 1500, .offset_z = -6500};
     },
     false,
     [](engine::Engine& e, const SkullRecord& r) {
       angle_y_of_7_8_9(e, r.angle(0));
       e.view_distance = r.word(1);
     }},
    {b_phase(12, 2864), &skull_path_b,
     [](engine::Engine& e) {
       // A slow frame can step over phase 11's last record, so its end pose, distance 150 and
       // angle 512, is written outright. Other start settings close their preceding movement in
       // the same way.
       e.view_distance = 150;
       angle_y_of_7_8_9(e, half_turn);
     },
     true,
     [](engine::Engine& e, const SkullRecord& r) { pose(e, eye_8).offset_z = pose(e, eye_9).offset_z = r.word(0); }},
    {b_phase(13, 3107), &skull_path_b, [](engine::Engine& e) { pose(e, eye_8).offset_z = pose(e, eye_9).offset_z = -23700; },
     true,
     [](engine::Engine& e, const SkullRecord& r) {
       // The two eyes turn in opposite directions from 512; the last record leaves them at 568 and
       // 456, and phase 14 sets both back to 512.
       pose(e, eye_8).angle_y = r.angle(0);
       pose(e, eye_9).angle_y = r.angle(1);
     }},
    {b_phase(14, 3150), &skull_path_b,
     [](engine::Engine& e) { pose(e, eye_8).angle_y = pose(e, eye_9).angle_y = half_turn; }, true,
     [](engine::Engine& e, const SkullRecord& r) { pose(e, eye_8).offset_z = pose(e, eye_9).offset_z = r.word(0); }},
    {b_phase(15, 3270), &skull_path_b, [](engine::Engine& e) { pose(e, eye_8).offset_z = pose(e, eye_9).offset_z = -6500; },
     true, [](engine::Engine& e, const SkullRecord& r) { pose(e, skull).angle_x = r.angle(0); }},
    {b_phase(16, 3526), &skull_path_b, [](engine::Engine& e) { pose(e, skull).angle_x = skull_nod; }, false,
     [](engine::Engine& e, const SkullRecord& r) { angle_y_of_7_8_9(e, r.angle(0)); }},
    {b_phase(17, 3782), &skull_path_b, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) {
       angle_y_of_7_8_9(e, r.angle(0));
       for (int k : {skull, eye_8, eye_9}) pose(e, k).angle_z = r.angle(1);
       pose(e, eye_8).angle_x = pose(e, eye_9).angle_x = r.angle(1);
       // The third word runs 160 ahead of the second, so the skull tumbles without losing its
       // tilt.
       pose(e, skull).angle_x = r.angle(2);
     }},
    {b_phase(18, 3832), &skull_path_b,
     [](engine::Engine& e) {
       // The tumble's last record is one step of 4 short of a full turn, at 508 instead of 512 for
       // angle_y; these settings complete it.
       angle_y_of_7_8_9(e, half_turn);
       for (int k : {skull, eye_8, eye_9}) pose(e, k).angle_z = 0;
       pose(e, eye_8).angle_x = pose(e, eye_9).angle_x = 0;
       pose(e, skull).angle_x = skull_nod;
     },
     true, [](engine::Engine& e, const SkullRecord& r) { pose(e, skull).offset_y = r.word(0); }},
    {b_phase(19, 4088), &skull_path_b, [](engine::Engine& e) { pose(e, skull).offset_y = 20000; }, true,
     [](engine::Engine& e, const SkullRecord& r) { angle_y_of_7_8_9(e, r.angle(0)); }},
    {b_phase(20, 4152), &skull_path_b, nullptr, false,
     [](engine::Engine& e, const SkullRecord& r) { angle_y_of_7_8_9(e, r.angle(0)); }, true},
}};

void draw_frame(startup::Demo& demo) {
  render_3d_frame_on_background(demo);
}

void run_skull_phase(startup::Demo& demo, const SkullPhase& p) {
  // The start settings must come before the single frame, which has no record of its own to pose
  // the objects.
  if (p.start != nullptr) p.start(demo.engine);
  // The single frame shows the start settings before the first record is taken; the first loop
  // frame tests Escape a frame later.
  if (p.frame_first) draw_frame(demo);
  run_phase(demo, p.phase, [&](PhaseFrame f) {
    const SkullRecord r{demo.path_table, *p.table, f.record};
    p.per_frame(demo.engine, r);
    draw_frame(demo);
    if (p.fade_by_w1) {
      // The level follows the record, from 0 at record 2484 to 63 at record 2547, and is applied
      // after the frame has been drawn.
      demo.display.fade_level = static_cast<std::uint8_t>(r.word(1));
      display::fade_down(demo.display, demo.machine);
    }
  });
}

void exchange_light_maps(engine::Engine& e) { std::swap(e.maps.light_map, e.maps.spare_light_map); }

// The skull's colours 0..7 and the eyes' 8..15 as the base of the bands; the two maps as textures.
void take_skull_maps(startup::Demo& demo) {
  const SkullPictures& held = demo.scenes.skull_pictures;
  display::Palette& base = demo.display.base_colours;
  std::copy_n(held.skull_map.palette(), skull_colour_bytes, base.begin());
  demo.engine.maps.texture = held.skull_map.pixels();
  std::copy_n(held.eye_map.palette(), skull_colour_bytes, base.begin() + skull_colour_bytes);
  demo.engine.maps.third_texture = held.eye_map.pixels();
}

void set_up(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  engine::Engine& e = demo.engine;
  // The clock runs on through the loading below, so that time counts toward phase 1.
  reset_scene_clock(demo);
  build_skull_path(demo.path_table);
  display::set_video_mode(d, m);
  exchange_light_maps(e);  // light_map is now the banded map
  take_skull_maps(demo);
  // The bands are built from base_colours, so take_skull_maps has to come first.
  display::build_colour_bands(d);
  display::write_palette(m, d.base_colours);
  display::read_palette(m, d.target_palette);
  engine::scale_object(e, eye_5, 4, false);
  engine::scale_object(e, eye_6, 4, false);
  display::load_background(d, m, "fond1.scf");
  // The mode switch above changed the display's geometry and buffer, so the engine is linked
  // before any frame is drawn.
  link_engine_to_display(demo);
  range(e, eye_5, eye_5);
  // The eyes take third_texture (eyemap.scf); the skull keeps style 1 and texture.
  for (int k : {eye_5, eye_6, eye_8, eye_9}) {
    e.face_style[static_cast<std::size_t>(k)] = 2;
    engine::apply_face_style(e, k);
  }
  // Objects 8 and 9 face the other way: half a turn about y.
  engine::scale_object(e, eye_8, 7, true);
  engine::scale_object(e, eye_9, 7, true);
  // The y and z angles are left alone because phase 1 writes them from its first record.
  engine::ObjectPose& first_eye = pose(e, eye_5);
  first_eye.offset_x = first_eye.offset_y = 0;
  first_eye.offset_z = 10000;
  first_eye.angle_x = 0;
  // Forgets any key pressed earlier, so an old Escape cannot end the program at the first frame's
  // test.
  m.set_last_key(0);
  e.render_mode = 4;
  display::insert_background_colours(d, m);
}

}  // namespace

void skull_scene(startup::Demo& demo) {
  set_up(demo);
  for (const SkullPhase& p : skull_phases) run_skull_phase(demo, p);
  // The last frame of phase 20 may have read a lower level, so the fade is finished at the full
  // level.
  demo.display.fade_level = display::dac_max;
  display::fade_down(demo.display, demo.machine);
}

}  // namespace scenes
