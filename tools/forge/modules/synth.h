// Integer building blocks of the instrument synthesizer: oscillators, filters, envelopes and
// noise, all in fixed point so the samples are the same bytes on every machine.
//
// Conventions: a signal value is Q16 (65536 is full scale); a phase is a 32-bit fraction of a
// turn, so it wraps by itself; a step is the phase added per sample.
#pragma once

#include <cstdint>
#include <vector>

namespace forge::modules {

inline constexpr std::int32_t unit = 65536;  // 1.0 in Q16
using Signal = std::vector<std::int32_t>;

// The step of a tone of `numerator / denominator` cycles per sample.
constexpr std::uint32_t step_of(std::uint64_t numerator, std::uint64_t denominator) {
  return static_cast<std::uint32_t>((numerator << 32) / denominator);
}
// The step scaled by a ratio, for detuned or inharmonic partials.
constexpr std::uint32_t scaled_step(std::uint32_t step, std::uint64_t numerator, std::uint64_t denominator) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(step) * numerator / denominator);
}

std::int32_t sine(std::uint32_t phase);
// A saw from -1 up to +1, its jump softened by a polynomial step (polyBLEP) so that few
// partials fold back below the sample rate. Zero at phase 0, rising.
std::int32_t saw(std::uint32_t phase, std::uint32_t step);
// A pulse with `duty` (a phase) high and the rest low, made as the difference of two saws; its
// mean is 0 for every duty.
std::int32_t pulse(std::uint32_t phase, std::uint32_t step, std::uint32_t duty);

// A Q30 factor that halves a value multiplied by it every `samples` samples: 2^(-1/samples).
std::int64_t halving_factor(std::uint32_t samples);

// An exponential decay, Q30 level, starting at 1.
class Decay {
 public:
  explicit Decay(std::uint32_t half_life_samples) : factor_(halving_factor(half_life_samples)) {}
  // The level now, then one sample on.
  std::int32_t next() {
    const std::int64_t now = level_;
    level_ = (level_ * factor_) >> 30;
    return static_cast<std::int32_t>(now >> 14);  // Q16
  }

 private:
  std::int64_t level_ = std::int64_t{1} << 30;
  std::int64_t factor_;
};

// Uniform noise in -1..1 (Q16) from a xorshift generator: the same sequence for a seed anywhere.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed | 1u) {}
  std::int32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<std::int32_t>(state_ >> 15) - unit;
  }

 private:
  std::uint32_t state_;
};

// The one-pole coefficient (Q16) of a cutoff in hertz at a sample rate.
std::int32_t one_pole_coefficient(std::uint32_t cutoff_hz, std::uint32_t rate);

// y += (x - y) * a: a gentle 6 dB per octave low-pass.
class OnePole {
 public:
  explicit OnePole(std::int32_t coefficient) : a_(coefficient) {}
  void set(std::int32_t coefficient) { a_ = coefficient; }
  std::int32_t low(std::int32_t x) {
    y_ += ((static_cast<std::int64_t>(x) - y_) * a_) >> 16;
    return static_cast<std::int32_t>(y_);
  }
  std::int32_t high(std::int32_t x) { return x - low(x); }

 private:
  std::int64_t y_ = 0;
  std::int32_t a_;
};

// A state-variable filter (Chamberlin's): band-pass and low-pass outputs of one resonator.
// Stable for cutoffs up to about a sixth of the rate.
class StateVariable {
 public:
  StateVariable(std::uint32_t cutoff_hz, std::uint32_t rate, std::int32_t damping_q16);
  void set_cutoff(std::uint32_t cutoff_hz, std::uint32_t rate);
  void run(std::int32_t x);
  std::int32_t band() const { return static_cast<std::int32_t>(band_); }
  std::int32_t low() const { return static_cast<std::int32_t>(low_); }

 private:
  std::int64_t f_;
  std::int64_t damping_;
  std::int64_t low_ = 0;
  std::int64_t band_ = 0;
};

// a * b of two Q16 values.
constexpr std::int32_t mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 16);
}
// a + (b - a) * t, t in Q16.
constexpr std::int32_t mix(std::int32_t a, std::int32_t b, std::int32_t t) {
  return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * t) >> 16);
}
// A linear rise from 0 to 1 over `samples`, then 1.
constexpr std::int32_t ramp(std::uint32_t i, std::uint32_t samples) {
  return i >= samples ? unit : static_cast<std::int32_t>((static_cast<std::int64_t>(i) << 16) / samples);
}

// The first rising zero crossing at or after `from` (x[i-1] < 0 <= x[i]); `from` when none.
std::uint32_t rising_zero_crossing(const Signal& x, std::uint32_t from);

// Makes the loop [start, start + length) play without a click: the last `fade` values before the
// loop's end blend into the values just before its start, which is where playing goes on.
void cross_fade_loop(Signal& x, std::uint32_t start, std::uint32_t length, std::uint32_t fade);

// Fades the last `samples` values down to 0, so a one-shot sample ends in silence.
void fade_out(Signal& x, std::uint32_t samples);

// The 8-bit sample values of a signal, scaled so its largest magnitude becomes `peak` (1..127).
std::vector<std::int16_t> to_8bit(const Signal& x, std::int32_t peak);

}  // namespace forge::modules
