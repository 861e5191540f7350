// Turns the card's stereo samples, made at 617400 / active voices a second, into the output
// rate. Equal rates pass samples through untouched; otherwise a polyphase low-pass filter (see
// lowpass.h) interpolates between them. The ratio of the rates is kept exactly as a fraction, so
// the output never drifts from the card's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gf1/frame_filter.h"

namespace platform::gf1 {

class Resampler {
 public:
  explicit Resampler(std::uint32_t output_rate);

  // The card's rate as a fraction, samples a second = numerator / denominator. Takes effect from
  // the next card sample pushed.
  void set_input_rate(std::uint32_t numerator, std::uint32_t denominator);

  // Card samples, interleaved left and right, appended in order.
  void push(const std::int16_t* frames, std::size_t count);

  // Appends every output frame (interleaved left, right) that the samples pushed so far
  // determine; returns how many frames it appended.
  std::size_t pull(std::vector<std::int16_t>& pcm);

  std::uint32_t output_rate() const { return output_rate_; }
  // Card samples pushed and not yet made into output.
  std::size_t pending() const { return static_cast<std::size_t>(input_base_ + static_cast<std::int64_t>(left_.size()) - position_); }
  // Card samples the filter needs beyond an output's place before it can make it (0 when the
  // rates are equal): how far the output trails the card.
  int lookahead() const { return passthrough() ? 0 : taps_ / 2; }

  // Output rates the filter is built for: below 8000 the history kept would be too short.
  static constexpr std::uint32_t lowest_rate = 8000;
  static constexpr std::uint32_t highest_rate = 384000;

 private:
  bool passthrough() const { return step_numerator_ == step_denominator_; }
  void build_phases();
  std::size_t pass_through(std::vector<std::int16_t>& pcm);
  std::size_t filter(std::vector<std::int16_t>& pcm);
  // Where the filter lies for each of the next outputs (at most `most`) that the input up to
  // input_end determines; moves the output's place past them and returns how many.
  std::size_t place_frames(FramePlace* places, std::size_t most, std::int64_t input_end);
  void drop_used_input();

  // Card samples kept before the output's place: enough for the longest filter (a low output rate).
  static constexpr std::int64_t history = 128;

  std::uint32_t output_rate_;
  // Input samples per output sample = step_numerator / step_denominator (reduced).
  std::uint64_t step_numerator_ = 1;
  std::uint64_t step_denominator_ = 1;
  std::uint64_t step_whole_ = 1;              // the step as whole input samples ...
  std::uint64_t step_rest_ = 0;               // ... plus step_rest_ / step_denominator_
  int taps_ = 0;                              // filter length in input samples
  std::uint32_t phase_count_ = 1;
  // phase_count_ rows of taps_, 15 fraction bits, each row summing to exactly 1. Short
  // coefficients and one array a side make the filter a plain dot product of 16-bit values.
  std::vector<std::int16_t> phases_;
  std::vector<std::int16_t> left_;            // card samples; element 0 is card sample input_base_
  std::vector<std::int16_t> right_;
  std::int64_t input_base_ = 0;
  std::int64_t position_ = 0;                 // next output's place: input frame position_ ...
  std::uint64_t position_fraction_ = 0;       // ... plus position_fraction_ / step_denominator_
};

}  // namespace platform::gf1
