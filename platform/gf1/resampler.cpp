#include "platform/gf1/resampler.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "platform/gf1/lowpass.h"

namespace platform::gf1 {

namespace {

// Phases of the filter at most; finer fractions of the ratio take the phase below.
constexpr std::uint64_t most_phases = 4096;

std::int16_t clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

}  // namespace

Resampler::Resampler(std::uint32_t output_rate) : output_rate_(output_rate) {
  if (output_rate < lowest_rate || output_rate > highest_rate) {
    throw std::invalid_argument("sound card output rate " + std::to_string(output_rate) + " is outside " +
                                std::to_string(lowest_rate) + ".." + std::to_string(highest_rate));
  }
  // Silence before the first card sample, so the first outputs have a history to filter.
  input_.assign(2 * history, 0);
  input_base_ = -history;
  set_input_rate(output_rate, 1);
}

void Resampler::set_input_rate(std::uint32_t numerator, std::uint32_t denominator) {
  std::uint64_t step_numerator = numerator;
  std::uint64_t step_denominator = std::uint64_t{denominator} * output_rate_;
  const std::uint64_t common = std::gcd(step_numerator, step_denominator);
  step_numerator /= common;
  step_denominator /= common;
  if (step_numerator == step_numerator_ && step_denominator == step_denominator_ && !phases_.empty()) return;
  // Keep the output's place between two card samples where it was.
  position_fraction_ = position_fraction_ * step_denominator / step_denominator_;
  step_numerator_ = step_numerator;
  step_denominator_ = step_denominator;
  build_phases();
}

void Resampler::build_phases() {
  // Distances are measured in samples of the slower rate; when the output is the slower one the
  // filter stretches over more card samples.
  const bool downsampling = step_numerator_ > step_denominator_;
  const std::int64_t scale_q32 = downsampling
      ? static_cast<std::int64_t>((step_denominator_ << 32) / step_numerator_)
      : std::int64_t{1} << 32;
  const int half = downsampling
      ? static_cast<int>((std::uint64_t{lowpass_half_width} * step_numerator_ + step_denominator_ - 1) / step_denominator_)
      : lowpass_half_width;
  taps_ = 2 * half;
  phase_count_ = static_cast<std::uint32_t>(std::min(step_denominator_, most_phases));
  phases_.assign(static_cast<std::size_t>(phase_count_) * taps_, 0);
  for (std::uint32_t phase = 0; phase < phase_count_; ++phase) {
    std::int32_t* row = phases_.data() + static_cast<std::size_t>(phase) * taps_;
    const std::int64_t offset_q16 = (std::int64_t{phase} << 16) / phase_count_;
    std::int64_t sum = 0;
    for (int k = 0; k < taps_; ++k) {
      const std::int64_t distance_q16 = (std::int64_t{k - half + 1} << 16) - offset_q16;
      row[k] = lowpass_at((distance_q16 * scale_q32) >> 16);
      sum += row[k];
    }
    // Each row sums to exactly 1, so a constant passes unchanged whatever the phase.
    std::int64_t rounded_sum = 0;
    int largest = 0;
    for (int k = 0; k < taps_; ++k) {
      const std::int64_t scaled = std::int64_t{row[k]} * 65536;
      row[k] = static_cast<std::int32_t>((scaled + (scaled >= 0 ? sum / 2 : -sum / 2)) / sum);
      rounded_sum += row[k];
      if (row[k] > row[largest]) largest = k;
    }
    row[largest] += static_cast<std::int32_t>(65536 - rounded_sum);
  }
}

void Resampler::push(const std::int16_t* frames, std::size_t count) {
  input_.insert(input_.end(), frames, frames + 2 * count);
}

std::size_t Resampler::pull(std::vector<std::int16_t>& pcm) {
  const std::int64_t input_end = input_base_ + static_cast<std::int64_t>(input_.size() / 2);
  const int half = taps_ / 2;
  std::size_t made = 0;
  while (true) {
    if (passthrough()) {
      if (position_ >= input_end) break;
      const std::size_t at = static_cast<std::size_t>(position_ - input_base_) * 2;
      pcm.push_back(input_[at]);
      pcm.push_back(input_[at + 1]);
    } else {
      if (position_ + half >= input_end) break;
      const std::uint64_t phase = position_fraction_ * phase_count_ / step_denominator_;
      const std::int32_t* row = phases_.data() + phase * taps_;
      const std::int16_t* in = input_.data() + static_cast<std::size_t>(position_ - half + 1 - input_base_) * 2;
      std::int64_t left = 0;
      std::int64_t right = 0;
      for (int k = 0; k < taps_; ++k) {
        left += std::int64_t{row[k]} * in[2 * k];
        right += std::int64_t{row[k]} * in[2 * k + 1];
      }
      pcm.push_back(clamp16((left + 32768) >> 16));
      pcm.push_back(clamp16((right + 32768) >> 16));
    }
    ++made;
    position_fraction_ += step_numerator_;
    position_ += static_cast<std::int64_t>(position_fraction_ / step_denominator_);
    position_fraction_ %= step_denominator_;
  }
  drop_used_input();
  return made;
}

void Resampler::drop_used_input() {
  const std::int64_t unused = position_ - history - input_base_;
  if (unused < 4096) return;
  input_.erase(input_.begin(), input_.begin() + unused * 2);
  input_base_ += unused;
}

}  // namespace platform::gf1
