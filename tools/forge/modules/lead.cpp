// Pulse voices: the lead, whose width swings once over its loop (a slow chorus of its own), and
// the soft pulse that marks the beat in the opening piece.
#include <utility>

#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/tone_sample.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {

MxmSampleData square_lead(std::uint32_t length, std::uint32_t cutoff_hz) {
  const std::uint32_t period = home_period(c4);
  const std::uint32_t loop_length = (length * 3 / 4) / period * period;
  const std::uint32_t step = step_of(1, period);
  const std::uint32_t width_step = step_of(1, loop_length);
  Signal x(length);
  OnePole first(one_pole_coefficient(cutoff_hz, tone_rate));
  OnePole second(one_pole_coefficient(cutoff_hz, tone_rate));
  std::uint32_t phase = 0;
  std::uint32_t width_phase = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    // From 15% to 50% of the period and back.
    const std::int64_t swing = sine(width_phase) + unit;  // 0..2
    const std::uint32_t duty = static_cast<std::uint32_t>(0x26666666u + ((swing * 0x2CCCCCCCll) >> 16));
    x[i] = mul(second.low(first.low(pulse(phase, step, duty))), ramp(i, 24));
    phase += step;
    width_phase += width_step;
  }
  return looped_tone(std::move(x), length - loop_length - period, loop_length, period * 4, c4, 40);
}

MxmSampleData soft_pulse(std::uint32_t length) {
  const std::uint32_t period = home_period(c3);
  const std::uint32_t step = step_of(1, period);
  Signal x(length);
  OnePole first(one_pole_coefficient(700, tone_rate));
  OnePole second(one_pole_coefficient(900, tone_rate));
  Decay level(tone_rate / 14);
  std::uint32_t phase = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    x[i] = mul(second.low(first.low(pulse(phase, step, 0x60000000u))), mul(level.next(), ramp(i, 40)));
    phase += step;
  }
  return one_shot_tone(std::move(x), tone_rate / 50, c3, 40);
}

}  // namespace forge::modules
