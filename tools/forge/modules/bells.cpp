// Struck and plucked tones: a bell by frequency modulation at a ratio that is not a whole number
// (its partials fall between the harmonics, as a bell's do), and a plucked string by a delay line
// of one period that smooths itself on every pass.
#include <utility>
#include <vector>

#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/tone_sample.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {

MxmSampleData fm_bell(std::uint32_t length, std::uint32_t ratio_num, std::uint32_t ratio_den, std::uint32_t index_q16) {
  const std::uint32_t carrier_step = step_of(1, home_period(c4));
  const std::uint32_t modulator_step = scaled_step(carrier_step, ratio_num, ratio_den);
  // A modulation of one radian in phase units: 2^32 / 2 pi per Q16 unit.
  constexpr std::int64_t phase_per_radian = 683565276;  // 2^32 / (2 pi)
  Signal x(length);
  Decay index(tone_rate / 5);
  Decay level(tone_rate * 2 / 3);
  std::uint32_t carrier = 0;
  std::uint32_t modulator = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::int64_t depth = (std::int64_t{index_q16} * index.next()) >> 16;  // Q16 radians
    const std::int64_t swing = (depth * sine(modulator)) >> 16;
    const std::uint32_t bent = carrier + static_cast<std::uint32_t>((swing * phase_per_radian) >> 16);
    x[i] = mul(sine(bent), mul(level.next(), ramp(i, 12)));
    carrier += carrier_step;
    modulator += modulator_step;
  }
  return one_shot_tone(std::move(x), tone_rate / 20, c4, 40);
}

MxmSampleData pluck(std::uint32_t length, std::uint32_t seed) {
  const std::uint32_t period = home_period(c4);
  Signal x(length);
  Noise noise(seed);
  OnePole soften(one_pole_coefficient(3000, tone_rate));
  // The three-tap average around one period back delays by exactly one period, keeping pitch.
  for (std::uint32_t i = 0; i < length; ++i) {
    if (i < period + 2) {
      x[i] = soften.low(noise.next());
      continue;
    }
    const std::int64_t smoothed =
        (static_cast<std::int64_t>(x[i - period + 1]) + 2 * x[i - period] + x[i - period - 1]) / 4;
    x[i] = static_cast<std::int32_t>((smoothed * 65208) >> 16);  // loses 0.5% a period
  }
  return one_shot_tone(std::move(x), tone_rate / 20, c4, 44);
}

}  // namespace forge::modules
