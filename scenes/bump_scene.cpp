#include "scenes/bump_scene.h"

#include "display/palette_ops.h"
#include "display/video.h"
#include "scenes/bump_lighting.h"
#include "scenes/path_tables.h"
#include "scenes/scene_ops.h"

namespace scenes {

namespace {

// The clock runs on from 0 through all four phases.
constexpr Phase circles{bump_scene_name, 1, 1510, LimitTest::below};
constexpr Phase spirals{bump_scene_name, 2, 2490, LimitTest::below};
constexpr Phase trails{bump_scene_name, 3, 3446, LimitTest::below};
constexpr Phase fade{bump_scene_name, 4, 3510, LimitTest::below};

constexpr std::uint32_t pulse_word = 6;
constexpr std::uint32_t light_count_word = 7;
constexpr std::int16_t two_lights = 1, three_lights = 2;

struct Light {
  std::int16_t x, y;
};

class LightTable {
 public:
  explicit LightTable(const std::uint8_t* path_table) : path_table_(path_table) {}
  // Light n (0..2) of a record: words 2n and 2n + 1.
  Light light(std::uint32_t record, std::uint32_t n) const { return {word(record, 2 * n), word(record, 2 * n + 1)}; }
  std::int16_t word(std::uint32_t record, std::uint32_t w) const { return path_word(path_table_, light_path, record, w); }

 private:
  const std::uint8_t* path_table_;
};

void first(const BumpSurface& s, Light l) { light_first(s, l.x, l.y); }
void more(const BumpSurface& s, Light l) { light_more(s, l.x, l.y); }

// Every colour white for one retrace, then the full fire palette again.
void flash(startup::Demo& demo) {
  display::Display& d = demo.display;
  d.fade_level = display::dac_max;
  display::brighten(d, demo.machine);
  display::wait_vertical_retrace(demo.machine);
  d.fade_level = display::dac_max;
  display::fade_in(d, demo.machine);
}

}  // namespace

void bump_scene(startup::Demo& demo) {
  display::Display& d = demo.display;
  platform::Machine& m = demo.machine;
  const BumpSurface surface{demo.scenes.bump.normals, demo.engine.maps.light_map, demo.scenes.bump.screen};
  const LightTable table(demo.path_table);
  auto show = [&] { display::present_vga_frame(m, surface.screen); };

  reset_scene_clock(demo);
  display::read_palette(m, d.target_palette);  // the fire palette

  // One light, then two, then three, while the picture pulses in and out of black.
  run_phase(demo, circles, [&](const PhaseFrame& f) {
    d.fade_level = static_cast<std::uint8_t>(table.word(f.record, pulse_word));
    display::fade_in(d, m);
    const std::int16_t count = table.word(f.record, light_count_word);
    first(surface, table.light(f.record, 0));
    if (count == two_lights || count == three_lights) more(surface, table.light(f.record, 1));
    if (count == three_lights) more(surface, table.light(f.record, 2));
    show();
  });

  flash(demo);
  run_phase(demo, spirals, [&](const PhaseFrame& f) {
    first(surface, table.light(f.record, 0));
    more(surface, table.light(f.record, 1));
    more(surface, table.light(f.record, 2));
    show();
  });

  // The screen is no longer cleared: each light adds to what the last frames left, dimmed by a step.
  auto trail_frame = [&](const PhaseFrame& f) {
    for (std::uint32_t n = 0; n < 3; ++n) more(surface, table.light(f.record, n));
    light_trail_fade(surface.screen);
    show();
  };
  run_phase(demo, trails, trail_frame);
  run_phase(demo, fade, [&](const PhaseFrame& f) {
    // From the record's clock, so that a frame starting late stays at the black of the last level.
    d.fade_level = static_cast<std::uint8_t>(f.record - trails.limit);
    display::fade_down(d, m);
    trail_frame(f);
  });
}

}  // namespace scenes
