// The bass: a saw with a sine an octave under it, through a low-pass that starts open and
// closes over the first tenth of a second, so each note speaks and then sits under the mix.
#include <utility>

#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/tone_sample.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {

MxmSampleData bass(std::uint32_t length, std::uint32_t bright_hz, std::uint32_t dark_hz) {
  // The sub-octave sine repeats every two periods of the saw, so the loop is whole pairs.
  const std::uint32_t period = home_period(c2);
  const std::uint32_t pair = 2 * period;
  const std::uint32_t attack = length / 4;
  const std::uint32_t loop_length = (length - attack - pair) / pair * pair;
  const std::uint32_t step = step_of(1, period);
  Signal x(length);
  OnePole first(one_pole_coefficient(bright_hz, tone_rate));
  OnePole second(one_pole_coefficient(bright_hz, tone_rate));
  // Closed to the dark cutoff (within 1/256) before the loop begins.
  Decay opening(attack / 8);
  std::uint32_t phase = 0;
  std::uint32_t sub_phase = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::int32_t open = opening.next();
    const std::uint32_t cutoff = dark_hz + static_cast<std::uint32_t>((std::int64_t{bright_hz - dark_hz} * open) >> 16);
    first.set(one_pole_coefficient(cutoff, tone_rate));
    second.set(one_pole_coefficient(cutoff, tone_rate));
    const std::int32_t raw = saw(phase, step) / 2 + sine(sub_phase) / 2;
    phase += step;
    sub_phase += step / 2;
    x[i] = mul(second.low(first.low(raw)), ramp(i, 16));
  }
  return looped_tone(std::move(x), attack, loop_length, period, c2, 48);
}

}  // namespace forge::modules
