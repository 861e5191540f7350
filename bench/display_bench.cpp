// The cost of presenting a frame in each mode, beside a plain copy of the same bytes measured in
// the same run: presentation should be that copy and nothing more.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/video.h"
#include "tests/fake_machine.h"

namespace {

void present_frame_in_mode(benchmark::State& state) {
  test_support::FakeMachine machine(4u << 20);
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
  state.SetLabel(std::to_string(d.geometry.width) + "x" + std::to_string(d.geometry.height));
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
  state.SetLabel(std::to_string(mode.width) + "x" + std::to_string(mode.height));
}

BENCHMARK(present_frame_in_mode)->DenseRange(1, 5);
BENCHMARK(plain_copy_of_a_frame)->DenseRange(1, 5);

}  // namespace
