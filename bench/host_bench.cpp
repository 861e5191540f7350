// What the hosts do per shown picture: the palette conversion of the screen (indices through the
// DAC to 0x00RRGGBB), beside a plain copy of the same output bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/machine_core.h"

namespace {

// Row 0 is padding, so a choice of 1 to 5 indexes the table directly; screen_of checks no bounds,
// so the ranges registered below must stay within these rows.
constexpr int mode_sizes[6][2] = {{0, 0}, {320, 200}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

platform::ScreenSnapshot screen_of(int choice) {
  platform::ScreenSnapshot s;
  s.width = mode_sizes[choice][0];
  s.height = mode_sizes[choice][1];
  s.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
  // The cast wraps modulo 256, so pixel 640 gets 4481 mod 256 = 129. As 7 is odd, the first 256
  // pixels take 256 different values, and the conversion looks up every palette index.
  for (std::size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
  for (std::size_t i = 0; i < s.dac.size(); ++i) s.dac[i] = static_cast<std::uint8_t>(i % 64);
  return s;
}

void palette_conversion(benchmark::State& state) {
  const platform::ScreenSnapshot screen = screen_of(static_cast<int>(state.range(0)));
  // Kept outside the loop so that its storage can carry over from one iteration to the next.
  std::vector<std::uint32_t> out;
  for (auto _ : state) {
    platform::compose_screen(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out.size()) * 4);
  state.SetLabel(std::to_string(screen.width) + "x" + std::to_string(screen.height));
}

void plain_copy_of_the_converted_bytes(benchmark::State& state) {
  const platform::ScreenSnapshot screen = screen_of(static_cast<int>(state.range(0)));
  // One 32-bit value per pixel: at 320x200, 64,000 values, or 256,000 bytes a copy.
  const std::vector<std::uint32_t> from(screen.pixels.size(), 0x123456);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    // Nothing else reads the copied values, so without this the compiler could drop the memcpy.
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(to.size()) * 4);
  state.SetLabel(std::to_string(screen.width) + "x" + std::to_string(screen.height));
}

BENCHMARK(palette_conversion)->DenseRange(1, 5);
BENCHMARK(plain_copy_of_the_converted_bytes)->DenseRange(1, 5);

}  // namespace
