// The bump-lit picture scene's speed: the whole scene on the headless host, whose retrace waits
// cost no real time, in frames per second; and the lighting of one frame of three lights alone.
// The picture is a relief of our own (rings and ridges) of the bump picture's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/palette_ops.h"
#include "display/video.h"
#include "engine/map_builders.h"
#include "platform/headless/headless_host.h"
#include "scenes/bump_lighting.h"
#include "scenes/bump_scene.h"
#include "scenes/fire_palette.h"
#include "scenes/path_tables.h"
#include "scenes/scene_start_up.h"
#include "startup/demo.h"
#include "startup/scene_runner.h"

namespace {

std::vector<std::uint8_t> relief() {
  std::vector<std::uint8_t> picture(scenes::bump_picture_pixels);
  for (int r = 0; r < scenes::bump_picture_height; ++r)
    for (int c = 0; c < scenes::bump_picture_width; ++c) {
      const int dx = c - 161, dy = r - 101;
      const int ring = ((dx * dx + dy * dy) >> 7) & 31;
      const int ridge = (c / 40 + r / 25) % 2 == 0 ? 24 : 0;
      picture[r * scenes::bump_picture_width + c] = static_cast<std::uint8_t>(ring * 3 + ridge);
    }
  return picture;
}

// What the pair scene leaves for the bump scene, made directly: the normals and screen blocks, the
// light path, 320x200 and the fire palette.
void prepare_bump_scene(startup::Demo& demo, const std::vector<std::uint8_t>& picture) {
  platform::Machine& m = demo.machine;
  demo.scenes.bump.normals = m.alloc_required(scenes::bump_normals_bytes, "bump_normals");
  demo.scenes.bump.screen = m.alloc_required(scenes::bump_screen_bytes, "bump_screen");
  scenes::build_bump_normals(picture.data(), demo.scenes.bump.normals);
  scenes::build_light_path(demo.path_table, demo.engine.cos_table);
  demo.display.resolution_choice = 1;
  display::set_video_mode(demo.display, m);
  display::Palette fire{};
  scenes::build_fire_palette(fire.data());
  m.dac_write(0, fire.data(), scenes::fire_palette_entries);
}

// Every frame of the scene waits for exactly one retrace (the flash adds one), so the machine time
// the scene took counts its frames.
void BM_BumpSceneHeadless(benchmark::State& state) {
  const std::vector<std::uint8_t> picture = relief();
  std::int64_t frames = 0;
  for (auto _ : state) {
    platform::Options options;
    options.echo_console = false;
    platform::HeadlessHost host(options, platform::HostFacts{});
    host.run([&](platform::Machine& m) {
      startup::Demo demo(m);
      demo.scheduler.prepare_scheduler();
      scenes::scene_start_up(demo);
      demo.scheduler.install_scheduler();
      prepare_bump_scene(demo, picture);
      const platform::MachineTime start = m.now();
      scenes::bump_scene(demo);
      frames += static_cast<std::int64_t>((m.now() - start) * platform::retrace_hz / platform::pit_clock_hz);
      startup::shutdown(demo);
    });
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BumpSceneHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of the spiral phase: a first light and two more over the whole screen.
void BM_BumpThreeLights(benchmark::State& state) {
  const std::vector<std::uint8_t> picture = relief();
  std::vector<std::uint8_t> normals(scenes::bump_normals_bytes), screen(scenes::bump_screen_bytes);
  std::vector<std::uint8_t> low(engine::map_bytes), high(engine::map_bytes);
  engine::build_radial_light_maps(low.data(), high.data());
  scenes::build_bump_normals(picture.data(), normals.data());
  const scenes::BumpSurface surface{normals.data(), low.data(), screen.data()};
  for (auto _ : state) {
    scenes::light_first(surface, 200, 90);
    scenes::light_more(surface, 120, 60);
    scenes::light_more(surface, 150, 150);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BumpThreeLights);

}  // namespace
