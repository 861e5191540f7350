#include "platform/gf1/resampler.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "platform/gf1/avx2.h"
#include "platform/gf1/frame_filter.h"
#include "platform/gf1/lowpass.h"

namespace platform::gf1 {

namespace {

// Phases of the filter at most; finer fractions of the ratio take the phase below.
constexpr std::uint64_t most_phases = 4096;


}  // namespace

Resampler::Resampler(std::uint32_t output_rate) : output_rate_(output_rate) {
  if (output_rate < lowest_rate || output_rate > highest_rate) {
    throw std::invalid_argument("sound card output rate " + std::to_string(output_rate) + " is outside " +
                                std::to_string(lowest_rate) + ".." + std::to_string(highest_rate));
  }
  // Silence before the first card sample, so the first outputs have a history to filter.
  left_.assign(history, 0);
  right_.assign(history, 0);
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
  step_whole_ = step_numerator / step_denominator;
  step_rest_ = step_numerator % step_denominator;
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
  std::vector<std::int32_t> row(static_cast<std::size_t>(taps_));
  for (std::uint32_t phase = 0; phase < phase_count_; ++phase) {
    const std::int64_t offset_q16 = (std::int64_t{phase} << 16) / phase_count_;
    std::int64_t sum = 0;
    for (int k = 0; k < taps_; ++k) {
      const std::int64_t distance_q16 = (std::int64_t{k - half + 1} << 16) - offset_q16;
      row[k] = lowpass_at((distance_q16 * scale_q32) >> 16);
      sum += row[k];
    }
    // Each row sums to exactly 1, so a constant passes unchanged whatever the phase.
    std::int16_t* out = phases_.data() + static_cast<std::size_t>(phase) * taps_;
    std::int32_t rounded_sum = 0;
    int largest = 0;
    for (int k = 0; k < taps_; ++k) {
      const std::int64_t scaled = std::int64_t{row[k]} << 15;
      out[k] = static_cast<std::int16_t>((scaled + (scaled >= 0 ? sum / 2 : -sum / 2)) / sum);
      rounded_sum += out[k];
      if (out[k] > out[largest]) largest = k;
    }
    out[largest] = static_cast<std::int16_t>(out[largest] + (32768 - rounded_sum));
  }
}

void Resampler::push(const std::int16_t* frames, std::size_t count) {
  const std::size_t at = left_.size();
  left_.resize(at + count);
  right_.resize(at + count);
  for (std::size_t i = 0; i < count; ++i) {
    left_[at + i] = frames[2 * i];
    right_[at + i] = frames[2 * i + 1];
  }
}

std::size_t Resampler::pull(std::vector<std::int16_t>& pcm) {
  const std::size_t made = passthrough() ? pass_through(pcm) : filter(pcm);
  drop_used_input();
  return made;
}

std::size_t Resampler::pass_through(std::vector<std::int16_t>& pcm) {
  // Equal rates: the card's samples are the output.
  const std::int64_t input_end = input_base_ + static_cast<std::int64_t>(left_.size());
  if (position_ >= input_end) return 0;
  const auto made = static_cast<std::size_t>(input_end - position_);
  const auto from = static_cast<std::size_t>(position_ - input_base_);
  const std::size_t at = pcm.size();
  pcm.resize(at + 2 * made);
  for (std::size_t i = 0; i < made; ++i) {
    pcm[at + 2 * i] = left_[from + i];
    pcm[at + 2 * i + 1] = right_[from + i];
  }
  position_ = input_end;
  return made;
}

std::size_t Resampler::filter(std::vector<std::int16_t>& pcm) {
  const std::int64_t input_end = input_base_ + static_cast<std::int64_t>(left_.size());
  const int half = taps_ / 2;
  if (position_ + half >= input_end) return 0;
  // The outputs lie step_numerator / step_denominator input samples apart, so no more than this
  // many fit before the input runs out; the space left over is given back at the end.
  const auto input_left = static_cast<std::uint64_t>(input_end - half - position_);
  const std::size_t most = static_cast<std::size_t>(input_left * step_denominator_ / step_numerator_) + 1;
  const std::size_t at = pcm.size();
  pcm.resize(at + 2 * most);
  std::int16_t* out = pcm.data() + at;
  const FrameFilter filter_frames = taps_ % avx2_taps == 0 && avx2_available() ? filter_frames_avx2 : filter_frames_portable;
  // The places of a batch of frames first, then the frames.
  constexpr std::size_t batch = 256;
  FramePlace places[batch];
  std::size_t made = 0;
  while (const std::size_t count = place_frames(places, batch, input_end)) {
    filter_frames(places, count, left_.data(), right_.data(), taps_, out + 2 * made);
    made += count;
  }
  pcm.resize(at + 2 * made);
  return made;
}

std::size_t Resampler::place_frames(FramePlace* places, std::size_t most, std::int64_t input_end) {
  // The output's place is kept in locals: the stores into `places` might otherwise be taken to
  // change the members, which would then go through memory at every frame.
  std::int64_t position = position_;
  std::uint64_t fraction = position_fraction_;
  const std::uint64_t denominator = step_denominator_;
  const std::uint64_t phases = phase_count_;
  const int half = taps_ / 2;
  std::size_t count = 0;
  for (; count < most && position + half < input_end; ++count) {
    // With no more fractions than phases each fraction has its own row.
    const std::uint64_t phase = phases == denominator ? fraction : fraction * phases / denominator;
    places[count] = {phases_.data() + phase * static_cast<std::uint64_t>(taps_), static_cast<std::size_t>(position - half + 1 - input_base_)};
    // position + fraction / denominator moves on by the step, without dividing.
    position += static_cast<std::int64_t>(step_whole_);
    fraction += step_rest_;
    if (fraction >= denominator) {
      fraction -= denominator;
      ++position;
    }
  }
  position_ = position;
  position_fraction_ = fraction;
  return count;
}

void Resampler::drop_used_input() {
  const std::int64_t unused = position_ - history - input_base_;
  if (unused < 4096) return;
  left_.erase(left_.begin(), left_.begin() + unused);
  right_.erase(right_.begin(), right_.begin() + unused);
  input_base_ += unused;
}

}  // namespace platform::gf1
