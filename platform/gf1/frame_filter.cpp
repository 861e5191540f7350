#include "platform/gf1/frame_filter.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::gf1 {

namespace {

std::int16_t rounded_output(std::int32_t sum) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>((std::int64_t{sum} + 16384) >> 15, -32768, 32767));
}

}  // namespace

void filter_frame_portable(const std::int16_t* row, const std::int16_t* left, const std::int16_t* right, int taps,
                           std::int16_t* frame) {
  std::int32_t left_sum = 0;
  std::int32_t right_sum = 0;
  for (int k = 0; k < taps; ++k) {
    left_sum += std::int32_t{row[k]} * left[k];
    right_sum += std::int32_t{row[k]} * right[k];
  }
  frame[0] = rounded_output(left_sum);
  frame[1] = rounded_output(right_sum);
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) void filter_frame_avx2(const std::int16_t* row, const std::int16_t* left,
                                                       const std::int16_t* right, int taps, std::int16_t* frame) {
  // Eight partial sums a side, each of pairs of taps.
  __m256i left_sums = _mm256_setzero_si256();
  __m256i right_sums = _mm256_setzero_si256();
  for (int k = 0; k < taps; k += avx2_taps) {
    const __m256i coefficients = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k));
    left_sums = _mm256_add_epi32(left_sums, _mm256_madd_epi16(coefficients, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + k))));
    right_sums = _mm256_add_epi32(right_sums, _mm256_madd_epi16(coefficients, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + k))));
  }
  // A horizontal add pairs up each side's partial sums within each half, [l, l, r, r]; adding
  // the halves and a second horizontal add leave [left, right, left, right].
  const __m256i pairs = _mm256_hadd_epi32(left_sums, right_sums);
  const __m128i quarters = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
  const __m128i sums = _mm_hadd_epi32(quarters, quarters);
  // (sum + 16384) >> 15 as (sum >> 15) plus bit 14, which cannot overflow; the pack saturates
  // to 16 bits as the clamp does.
  const __m128i rounded = _mm_add_epi32(_mm_srai_epi32(sums, 15), _mm_and_si128(_mm_srli_epi32(sums, 14), _mm_set1_epi32(1)));
  _mm_storeu_si32(frame, _mm_packs_epi32(rounded, rounded));
}

#else

void filter_frame_avx2(const std::int16_t* row, const std::int16_t* left, const std::int16_t* right, int taps,
                       std::int16_t* frame) {
  filter_frame_portable(row, left, right, taps, frame);
}

#endif

}  // namespace platform::gf1
