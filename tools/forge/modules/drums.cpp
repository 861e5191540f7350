// Drums: noise and falling sines, drawn at twice or four times the tracker's rate and played at
// C-4. Every drum is a one-shot that fades to silence at its end.
#include <array>

#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/synth.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {
namespace {

// The product is taken in 32 bits before the division, so milliseconds * rate must stay below
// 2^32; the result rounds down to whole values.
constexpr std::uint32_t ms(std::uint32_t milliseconds, std::uint32_t rate) { return milliseconds * rate / 1000; }

// The offset has to match the rate the signal was drawn at: drum_offset goes with drum_rate,
// bright_offset with bright_rate. A mismatched pair would play the drum at the wrong pitch.
MxmSampleData one_shot(const Signal& x, std::int16_t offset, std::uint8_t volume) {
  MxmSampleData sample;
  sample.values = to_8bit(x, 120);
  sample.pitch_offset = offset;
  sample.volume = volume;
  return sample;
}

}  // namespace

MxmSampleData kick(std::uint32_t length, std::uint32_t high_hz, std::uint32_t low_hz, std::uint32_t seed) {
  Signal x(length);
  Decay pitch(ms(14, drum_rate));
  Decay level(ms(70, drum_rate));
  Decay click_level(ms(2, drum_rate));
  Noise noise(seed);
  OnePole click_filter(one_pole_coefficient(3000, drum_rate));
  std::uint32_t phase = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    // Frequency in 16.16 fixed point, gliding from high_hz towards low_hz: with 160 and 48, a
    // pitch envelope at one half gives 48 + 112 / 2 = 104 Hz. The subtraction is unsigned, so
    // high_hz must not be below low_hz.
    const std::int64_t hz_q16 = (std::int64_t{low_hz} << 16) + std::int64_t{high_hz - low_hz} * pitch.next();
    // A full cycle is 2^32, so the sum wraps cleanly from one cycle into the next.
    phase += static_cast<std::uint32_t>((hz_q16 << 16) / drum_rate);
    const std::int32_t body = mul(sine(phase), level.next());
    const std::int32_t click = mul(click_filter.low(noise.next()), click_level.next()) / 3;
    x[i] = mul(body + click, ramp(i, 8));
  }
  fade_out(x, ms(10, drum_rate));
  return one_shot(x, drum_offset, 64);
}

MxmSampleData snare(std::uint32_t length, std::uint32_t seed) {
  Signal x(length);
  Noise noise(seed);
  StateVariable band(1900, drum_rate, unit / 2);
  OnePole air(one_pole_coefficient(4000, drum_rate));
  Decay tone_level(ms(30, drum_rate));
  Decay noise_level(ms(55, drum_rate));
  std::uint32_t phase = 0;
  const std::uint32_t tone_step = step_of(185, drum_rate);
  for (std::uint32_t i = 0; i < length; ++i) {
    // Drawn once per value so that both filters hear the same noise.
    const std::int32_t n = noise.next();
    band.run(n);
    const std::int32_t rattle = band.band() + air.high(n) / 3;
    phase += tone_step;
    x[i] = mul(sine(phase), tone_level.next()) + mul(rattle, noise_level.next()) / 2;
    x[i] = mul(x[i], ramp(i, 4));
  }
  fade_out(x, ms(15, drum_rate));
  return one_shot(x, drum_offset, 56);
}

MxmSampleData clap(std::uint32_t length, std::uint32_t seed) {
  Signal x(length);
  Noise noise(seed);
  StateVariable band(1300, drum_rate, unit * 3 / 5);
  const std::uint32_t gap = ms(11, drum_rate);
  Decay tail(ms(45, drum_rate));
  for (std::uint32_t i = 0; i < length; ++i) {
    band.run(noise.next());
    std::int32_t level;
    if (i < 3 * gap) {
      // Each burst decays to a quarter before the next hand lands.
      const std::uint32_t into = i % gap;
      // Falls in a straight line from unit: halfway through a gap it is 1 - 3/8 = 0.625 of unit.
      level = unit - static_cast<std::int32_t>(std::int64_t{3} * unit / 4 * into / gap);
    } else {
      // The tail is first stepped here, about 33 ms in, so it starts at its full level instead of
      // having decayed under the bursts. A length below 3 * gap never reaches it.
      level = tail.next();
    }
    x[i] = mul(band.band(), level);
  }
  fade_out(x, ms(15, drum_rate));
  return one_shot(x, drum_offset, 52);
}

MxmSampleData hat(std::uint32_t length, std::uint32_t half_life_ms, std::uint32_t seed) {
  Signal x(length);
  Noise noise(seed);
  OnePole first(one_pole_coefficient(6500, bright_rate));
  OnePole second(one_pole_coefficient(6500, bright_rate));
  Decay level(ms(half_life_ms, bright_rate));
  // Two one-pole high-passes in series cut the lows more steeply than one could.
  for (std::uint32_t i = 0; i < length; ++i) x[i] = mul(second.high(first.high(noise.next())), level.next());
  fade_out(x, ms(8, bright_rate));
  return one_shot(x, bright_offset, 40);
}

MxmSampleData cymbal(std::uint32_t length, std::uint32_t half_life_ms, std::uint32_t seed) {
  // Partials in the ratios of a struck metal plate rather than a harmonic series.
  constexpr std::array<std::uint32_t, 6> partial_hz = {587, 845, 1031, 1456, 1513, 2205};
  Signal x(length);
  Noise noise(seed);
  OnePole first(one_pole_coefficient(5000, bright_rate));
  OnePole second(one_pole_coefficient(5000, bright_rate));
  Decay level(ms(half_life_ms, bright_rate));
  std::array<std::uint32_t, 6> phases{};
  for (std::uint32_t i = 0; i < length; ++i) {
    std::int32_t metal = 0;
    for (std::size_t p = 0; p < partial_hz.size(); ++p) {
      const std::uint32_t step = step_of(partial_hz[p], bright_rate);
      phases[p] += step;
      // A duty of half the 2^32 cycle makes a square. Six partials at a quarter each can add up to
      // 1.5 times the peak of one.
      metal += pulse(phases[p], step, 0x80000000u) / 4;
    }
    const std::int32_t bright = second.high(first.high(metal + noise.next() / 2));
    x[i] = mul(bright, mul(level.next(), ramp(i, 30)));
  }
  fade_out(x, ms(40, bright_rate));
  return one_shot(x, bright_offset, 36);
}

MxmSampleData riser(std::uint32_t length, std::uint32_t seed) {
  Signal x(length);
  Noise noise(seed);
  StateVariable band(300, drum_rate, unit / 3);
  for (std::uint32_t i = 0; i < length; ++i) {
    // The cutoff follows the square of the position: 300 Hz at the start, 300 + 4700 / 4 = 1475 Hz
    // halfway, just under 5000 Hz at the end. Multiplying before each division keeps the integer
    // steps fine, and 64 bits give the products room.
    const std::uint32_t hz = 300 + static_cast<std::uint32_t>(std::uint64_t{4700} * i / length * i / length);
    band.set_cutoff(hz, drum_rate);
    band.run(noise.next() / 2);
    const std::int32_t rise = ramp(i, length);
    x[i] = mul(band.band(), mul(rise, rise));
  }
  // The swell is loudest at its very end, so without this short fade it would stop with a click.
  fade_out(x, ms(6, drum_rate));
  return one_shot(x, drum_offset, 40);
}

}  // namespace forge::modules
