#include "tools/forge/modules/synth.h"

#include <algorithm>

#include "tools/forge/pictures/fixed.h"

namespace forge::modules {

std::int32_t sine(std::uint32_t phase) { return pictures::sin_q16(phase >> 16); }

namespace {

// The polyBLEP residual at position t (Q16 of a period) for a step dt (Q16): the difference
// between a hard jump and one smoothed over a sample on each side of it.
std::int32_t blep(std::int32_t t, std::int32_t dt) {
  if (dt <= 0) return 0;
  if (t < dt) {
    const std::int64_t x = (static_cast<std::int64_t>(t) << 16) / dt;
    return static_cast<std::int32_t>(2 * x - ((x * x) >> 16) - unit);
  }
  if (t > unit - dt) {
    const std::int64_t x = (static_cast<std::int64_t>(t - unit) << 16) / dt;
    return static_cast<std::int32_t>(((x * x) >> 16) + 2 * x + unit);
  }
  return 0;
}

}  // namespace

std::int32_t saw(std::uint32_t phase, std::uint32_t step) {
  // Shifted by half a turn so that the saw crosses zero, rising, at phase 0.
  const std::int32_t t = static_cast<std::int32_t>((phase + 0x80000000u) >> 16);
  const std::int32_t dt = static_cast<std::int32_t>(step >> 16);
  return 2 * t - unit - blep(t, dt);
}

std::int32_t pulse(std::uint32_t phase, std::uint32_t step, std::uint32_t duty) {
  return (saw(phase, step) - saw(phase - duty, step)) / 2;
}

std::int64_t halving_factor(std::uint32_t samples) {
  // exp(-x) with x = ln 2 / samples, by its series (x is at most ln 2, where seven terms leave
  // an error far below one Q30 step).
  constexpr std::int64_t ln2_q30 = 744261118;
  const std::int64_t x = ln2_q30 / std::max<std::uint32_t>(samples, 1);
  std::int64_t term = std::int64_t{1} << 30;
  std::int64_t sum = term;
  for (int k = 1; k <= 7; ++k) {
    term = -((term * x) >> 30) / k;
    sum += term;
  }
  return sum;
}

std::int32_t one_pole_coefficient(std::uint32_t cutoff_hz, std::uint32_t rate) {
  // 1 - exp(-2 pi fc / rate), close to 2 pi fc / rate for low cutoffs; 411775 is 2 pi in Q16.
  const std::int64_t w = std::int64_t{411775} * cutoff_hz / rate;
  const std::int64_t a = w - ((w * w) >> 17) + ((w * w / 6 * w) >> 32);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a, 1, unit));
}

StateVariable::StateVariable(std::uint32_t cutoff_hz, std::uint32_t rate, std::int32_t damping_q16)
    : f_(0), damping_(damping_q16) {
  set_cutoff(cutoff_hz, rate);
}

void StateVariable::set_cutoff(std::uint32_t cutoff_hz, std::uint32_t rate) {
  // f = 2 sin(pi fc / rate); the angle is 65536 to the turn.
  f_ = 2 * static_cast<std::int64_t>(pictures::sin_q16(static_cast<std::uint32_t>(std::uint64_t{32768} * cutoff_hz / rate)));
}

void StateVariable::run(std::int32_t x) {
  low_ += (f_ * band_) >> 16;
  const std::int64_t high = x - low_ - ((damping_ * band_) >> 16);
  band_ += (f_ * high) >> 16;
}

std::uint32_t rising_zero_crossing(const Signal& x, std::uint32_t from) {
  for (std::size_t i = std::max<std::uint32_t>(from, 1); i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0) return static_cast<std::uint32_t>(i);
  return from;
}

void cross_fade_loop(Signal& x, std::uint32_t start, std::uint32_t length, std::uint32_t fade) {
  fade = std::min(fade, start);
  const std::uint32_t end = start + length;
  for (std::uint32_t k = 0; k < fade; ++k) {
    const std::uint32_t i = end - fade + k;
    // Blended towards the value one loop earlier, so the last value leads into x[start].
    x[i] = mix(x[i], x[i - length], ramp(k + 1, fade));
  }
}

void fade_out(Signal& x, std::uint32_t samples) {
  samples = std::min<std::uint32_t>(samples, static_cast<std::uint32_t>(x.size()));
  const std::size_t first = x.size() - samples;
  for (std::uint32_t k = 0; k < samples; ++k) x[first + k] = mul(x[first + k], ramp(samples - 1 - k, samples));
}

std::vector<std::int16_t> to_8bit(const Signal& x, std::int32_t peak) {
  std::int64_t largest = 1;
  for (std::int32_t v : x) largest = std::max<std::int64_t>(largest, v < 0 ? -static_cast<std::int64_t>(v) : v);
  std::vector<std::int16_t> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::int64_t scaled = static_cast<std::int64_t>(x[i]) * peak;
    // Rounded to the nearest value, halves away from zero, so the signal stays symmetric.
    const std::int64_t rounded = (scaled >= 0 ? scaled + largest / 2 : scaled - largest / 2) / largest;
    out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(rounded, -128, 127));
  }
  return out;
}

}  // namespace forge::modules
