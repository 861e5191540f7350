// The cost of presenting a frame in each mode on the headless host, beside a plain copy of the
// same bytes measured in the same run: presentation should be that copy and nothing more. A fade
// step (one pass over the palette and one DAC transfer) is measured too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/palette_ops.h"
#include "display/video.h"
#include "platform/headless/headless_host.h"

namespace {

std::string mode_label(const display::VideoMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height);
}

void present_frame_in_mode(benchmark::State& state) {
  platform::HeadlessHost host(platform::Options{}, platform::HostFacts{});
  host.run([&](platform::Machine& machine) {
    display::Display d;
    d.resolution_choice = static_cast<int>(state.range(0));
    display::set_video_mode(d, machine);
    display::allocate_frame_buffer(d, machine);
    for (std::uint32_t i = 0; i < d.geometry.frame_bytes(); ++i) d.frame_buffer[i] = static_cast<std::uint8_t>(i);
    for (auto _ : state) {
      display::present_frame(d, machine);
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * d.geometry.frame_bytes());
  });
  state.SetLabel(mode_label(display::video_mode_for(static_cast<int>(state.range(0)))));
}

void plain_copy_of_a_frame(benchmark::State& state) {
  const display::VideoMode& mode = display::video_mode_for(static_cast<int>(state.range(0)));
  const std::size_t bytes = std::size_t{mode.width} * mode.height;
  std::vector<std::uint8_t> from(bytes), to(bytes);
  for (std::size_t i = 0; i < bytes; ++i) from[i] = static_cast<std::uint8_t>(i);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(mode_label(mode));
}

void fade_step(benchmark::State& state) {
  platform::HeadlessHost host(platform::Options{}, platform::HostFacts{});
  host.run([&](platform::Machine& machine) {
    display::Display d;
    for (std::size_t i = 0; i < d.target_palette.size(); ++i) d.target_palette[i] = static_cast<std::uint8_t>(i % 64);
    std::uint8_t level = 0;
    for (auto _ : state) {
      d.fade_level = level = static_cast<std::uint8_t>((level + 1) & 63);
      display::fade_in(d, machine);
    }
  });
}

BENCHMARK(present_frame_in_mode)->DenseRange(1, 5);
BENCHMARK(plain_copy_of_a_frame)->DenseRange(1, 5);
BENCHMARK(fade_step);

}  // namespace
