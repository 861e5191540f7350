// One output frame of the resampler: a row of the polyphase filter against the card samples of
// both sides.
#pragma once

#include <cstdint>

namespace platform::gf1 {

// frame[0] and frame[1] := the dot products of the row's `taps` coefficients (15 fraction bits)
// with the left and right samples, rounded to the nearest whole sample (halves up) and clamped
// to 16 bits. The sum of the magnitudes of a row is below 2, so with 16-bit samples each dot
// product stays inside 32 bits, in whatever order its terms are added.
using FrameFilter = void (*)(const std::int16_t* row, const std::int16_t* left, const std::int16_t* right, int taps,
                             std::int16_t* frame);

void filter_frame_portable(const std::int16_t* row, const std::int16_t* left, const std::int16_t* right, int taps,
                           std::int16_t* frame);

// The same in AVX2, sixteen taps at a time: taps must be a multiple of avx2_taps, and the
// processor must have AVX2 (avx2_available()).
inline constexpr int avx2_taps = 16;
void filter_frame_avx2(const std::int16_t* row, const std::int16_t* left, const std::int16_t* right, int taps,
                       std::int16_t* frame);

}  // namespace platform::gf1
