#include "platform/gf1/mixer.h"

#include <algorithm>

#include "platform/gf1/avx2.h"
#include "platform/gf1/mixer_run.h"
#include "platform/gf1/volume.h"

namespace platform::gf1 {

namespace {

void add_sound(std::int64_t* accumulators, std::int64_t sample, SideGains gains) {
  accumulators[0] += sample * gains.left;
  accumulators[1] += sample * gains.right;
}

}  // namespace

void mix_voice_plain(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates) {
  for (int i = 0; i < updates; ++i) {
    // A stopped voice keeps sounding the sample it stopped on, so a ramp down after a stop
    // fades out instead of clicking.
    add_sound(accumulators + 2 * i, interpolated_sample(v, memory), side_gains(v.volume, v.pan));
    if (is_running(v)) advance_position(v);
    if (is_ramping(v)) advance_ramp(v);
  }
}

namespace {

// How many updates from now can be mixed without meeting anything special: every position
// sounded has its neighbour before the end address, and no move reaches a bound.
int quiet_run(const Voice& v, int most) {
  const std::uint32_t step = step_of(v);
  const std::uint32_t end_address = v.end >> fraction_bits;
  if (end_address == 0) return 0;
  const std::uint32_t limit = (end_address - 1) << fraction_bits;  // first position whose neighbour is the end
  if (v.position >= limit) return 0;
  std::uint32_t run = 0;
  if (v.control & voice_backward) {
    // Below the loop start a backward voice is sent back into its loop on its next update, even
    // standing still, so that update is not quiet.
    if (v.position < v.loop_start) return 0;
    if (step == 0) return most;
    run = (v.position - v.loop_start) / step;
  } else {
    if (step == 0) return most;
    run = (limit - 1 - v.position) / step;
  }
  return static_cast<int>(std::min<std::uint32_t>(run, static_cast<std::uint32_t>(most)));
}

// The portable run, one update after another. Positions only grow or only shrink by `step`, so
// the loop carries the position in a register and writes it back once.
template <bool wide, bool backward>
void mix_run(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains) {
  const std::uint32_t step = step_of(v);
  const std::uint8_t control = v.control;
  std::uint32_t position = v.position;
  for (int i = 0; i < count; ++i) {
    const std::size_t address = position >> fraction_bits;
    const std::int64_t fraction = position & ((1u << fraction_bits) - 1);
    std::int64_t sample = 0;
    if constexpr (wide) {
      const std::int64_t here = sample_at(memory, control, static_cast<std::uint32_t>(address));
      const std::int64_t next = sample_at(memory, control, static_cast<std::uint32_t>(address + 1));
      sample = (here * 512 + (next - here) * fraction) >> 8;
    } else {
      // The same as for 16-bit samples with the factor 256 of 8-bit ones taken out of it.
      const std::int64_t here = static_cast<std::int8_t>(memory[address]);
      const std::int64_t next = static_cast<std::int8_t>(memory[address + 1]);
      sample = here * 512 + (next - here) * fraction;
    }
    accumulators[2 * i] += sample * gains.left;
    accumulators[2 * i + 1] += sample * gains.right;
    position = backward ? position - step : position + step;
  }
  v.position = position;
}

void skip_run(Voice& v, int count) {
  const std::uint32_t distance = step_of(v) * static_cast<std::uint32_t>(count);
  v.position = (v.control & voice_backward) ? v.position - distance : v.position + distance;
}

void mix_held(const Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains) {
  const std::int64_t sample = interpolated_sample(v, memory);
  const std::int64_t left = sample * gains.left;
  const std::int64_t right = sample * gains.right;
  for (int i = 0; i < count; ++i) {
    accumulators[2 * i] += left;
    accumulators[2 * i + 1] += right;
  }
}

// Mixes updates at constant gains (no ramp step falls inside them).
void mix_steady(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates, SideGains gains, RunMixer run_mixer) {
  const bool silent = gains.left == 0 && gains.right == 0;
  int done = 0;
  while (done < updates) {
    std::int64_t* acc = accumulators + 2 * done;
    if (!is_running(v)) {
      if (!silent) mix_held(v, memory, acc, updates - done, gains);
      return;
    }
    const int run = quiet_run(v, updates - done);
    if (run == 0) {
      add_sound(acc, interpolated_sample(v, memory), gains);
      advance_position(v);
      ++done;
      continue;
    }
    if (silent) {
      skip_run(v, run);
    } else {
      run_mixer(v, memory, acc, run, gains);
    }
    done += run;
  }
}

// Splits the updates at the ramp's steps, so that each piece has constant gains.
void mix_voice_in_runs(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates, RunMixer run_mixer) {
  int done = 0;
  while (done < updates) {
    int chunk = updates - done;
    const bool ramping = is_ramping(v);
    if (ramping) {
      const std::uint32_t period = ramp_period(v.ramp_rate);
      const std::uint32_t left_in_period = v.ramp_count < period ? period - v.ramp_count : 1;
      chunk = static_cast<int>(std::min<std::uint32_t>(left_in_period, static_cast<std::uint32_t>(chunk)));
    }
    mix_steady(v, memory, accumulators + 2 * done, chunk, side_gains(v.volume, v.pan), run_mixer);
    if (ramping) {
      v.ramp_count = static_cast<std::uint16_t>(v.ramp_count + chunk - 1);
      advance_ramp(v);
    }
    done += chunk;
  }
}

}  // namespace

void mix_run_portable(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains) {
  const bool wide = v.control & voice_16bit;
  const bool backward = v.control & voice_backward;
  if (wide) {
    backward ? mix_run<true, true>(v, memory, accumulators, count, gains) : mix_run<true, false>(v, memory, accumulators, count, gains);
  } else {
    backward ? mix_run<false, true>(v, memory, accumulators, count, gains) : mix_run<false, false>(v, memory, accumulators, count, gains);
  }
}

void mix_voice_portable(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates) {
  mix_voice_in_runs(v, memory, accumulators, updates, mix_run_portable);
}

void mix_voice_fast(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates) {
  mix_voice_in_runs(v, memory, accumulators, updates, avx2_available() ? mix_run_avx2 : mix_run_portable);
}

}  // namespace platform::gf1
