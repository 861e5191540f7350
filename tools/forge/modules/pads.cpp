// Pads and strings: detuned saws, low-passed, fading in. Over the loop every saw runs a whole
// number of cycles (k - 2 .. k + 2 for a loop of k periods), so the loop repeats exactly and its
// cross-fade only smooths the filter's memory; the detune makes the slow beating of an ensemble.
#include <utility>

#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/tone_sample.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {

MxmSampleData pad(std::uint32_t length, int voices, std::uint32_t cutoff_hz, std::uint32_t attack_ms) {
  constexpr int cycle_offsets[] = {0, 1, -1, 2, -2};
  constexpr std::uint32_t start_phases[] = {0, 0x5A000000u, 0xB3000000u, 0x27000000u, 0xE1000000u};
  const std::uint32_t period = home_period(c3);
  const std::uint32_t attack = attack_ms * tone_rate / 1000;
  const std::uint32_t fade = tone_rate / 8;
  const std::uint32_t periods = (length - attack - fade - period) / period;
  const std::uint32_t loop_length = periods * period;
  const int count = voices < 1 ? 1 : (voices > 5 ? 5 : voices);

  Signal x(length);
  OnePole first(one_pole_coefficient(cutoff_hz, tone_rate));
  OnePole second(one_pole_coefficient(cutoff_hz * 2, tone_rate));
  std::uint32_t phases[5];
  std::uint32_t steps[5];
  for (int v = 0; v < count; ++v) {
    phases[v] = start_phases[v];
    steps[v] = step_of(static_cast<std::uint64_t>(static_cast<std::int64_t>(periods) + cycle_offsets[v]),
                       loop_length);
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    std::int32_t sum = 0;
    for (int v = 0; v < count; ++v) {
      sum += saw(phases[v], steps[v]) / count;
      phases[v] += steps[v];
    }
    x[i] = mul(second.low(first.low(sum)), ramp(i, attack));
  }
  return looped_tone(std::move(x), attack + fade, loop_length, fade, c3, 40);
}

}  // namespace forge::modules
