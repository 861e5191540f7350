// Output frames of the resampler: rows of the polyphase filter against the card samples of both
// sides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gf1 {

// Where one output frame's filter lies: its row of coefficients (15 fraction bits) and the index
// of the first card sample under it.
struct FramePlace {
  const std::int16_t* row;
  std::size_t first;
};

// frames[2i] and frames[2i + 1] := the dot products of places[i]'s row of `taps` coefficients
// with the left and right samples from its first one, rounded to the nearest whole sample
// (halves up) and clamped to 16 bits. The sum of the magnitudes of a row is below 2, so with
// 16-bit samples each dot product stays inside 32 bits, in whatever order its terms are added.
using FrameFilter = void (*)(const FramePlace* places, std::size_t count, const std::int16_t* left,
                             const std::int16_t* right, int taps, std::int16_t* frames);

void filter_frames_portable(const FramePlace* places, std::size_t count, const std::int16_t* left,
                            const std::int16_t* right, int taps, std::int16_t* frames);

// The same in AVX2, sixteen taps a step and two frames at a time: taps must be a multiple of
// avx2_taps, and the processor must have AVX2 (avx2_available()).
inline constexpr int avx2_taps = 16;
void filter_frames_avx2(const FramePlace* places, std::size_t count, const std::int16_t* left,
                        const std::int16_t* right, int taps, std::int16_t* frames);

}  // namespace platform::gf1
