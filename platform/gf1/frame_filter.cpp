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

void filter_frames_portable(const FramePlace* places, std::size_t count, const std::int16_t* left,
                            const std::int16_t* right, int taps, std::int16_t* frames) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int16_t* row = places[i].row;
    const std::int16_t* l = left + places[i].first;
    const std::int16_t* r = right + places[i].first;
    std::int32_t left_sum = 0;
    std::int32_t right_sum = 0;
    for (int k = 0; k < taps; ++k) {
      left_sum += std::int32_t{row[k]} * l[k];
      right_sum += std::int32_t{row[k]} * r[k];
    }
    frames[2 * i] = rounded_output(left_sum);
    frames[2 * i + 1] = rounded_output(right_sum);
  }
}

#if defined(__x86_64__)

namespace {

// Eight partial sums a side of one frame, each of pairs of taps.
struct PartialSums {
  __m256i left;
  __m256i right;
};

__attribute__((target("avx2"))) __m256i load256(const std::int16_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) PartialSums partial_sums(const FramePlace& place, const std::int16_t* left,
                                                        const std::int16_t* right, int taps) {
  PartialSums sums{_mm256_setzero_si256(), _mm256_setzero_si256()};
  for (int k = 0; k < taps; k += avx2_taps) {
    const __m256i coefficients = load256(place.row + k);
    sums.left = _mm256_add_epi32(sums.left, _mm256_madd_epi16(coefficients, load256(left + place.first + k)));
    sums.right = _mm256_add_epi32(sums.right, _mm256_madd_epi16(coefficients, load256(right + place.first + k)));
  }
  return sums;
}

// Two frames' partial sums added up to [left a, right a, left b, right b]: a horizontal add pairs
// up each side's partial sums within each half of the register, a second pairs those up again,
// and adding the two halves finishes the sums.
__attribute__((target("avx2"))) __m128i whole_sums(PartialSums a, PartialSums b) {
  const __m256i both = _mm256_hadd_epi32(_mm256_hadd_epi32(a.left, a.right), _mm256_hadd_epi32(b.left, b.right));
  return _mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
}

// (sum + 16384) >> 15 as (sum >> 15) plus bit 14, which cannot overflow; the signed pack
// saturates to 16 bits as the clamp does.
__attribute__((target("avx2"))) __m128i rounded_outputs(__m128i sums) {
  const __m128i rounded = _mm_add_epi32(_mm_srai_epi32(sums, 15), _mm_and_si128(_mm_srli_epi32(sums, 14), _mm_set1_epi32(1)));
  return _mm_packs_epi32(rounded, rounded);
}

}  // namespace

__attribute__((target("avx2"))) void filter_frames_avx2(const FramePlace* places, std::size_t count, const std::int16_t* left,
                                                        const std::int16_t* right, int taps, std::int16_t* frames) {
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m128i sums = whole_sums(partial_sums(places[i], left, right, taps), partial_sums(places[i + 1], left, right, taps));
    _mm_storeu_si64(frames + 2 * i, rounded_outputs(sums));
  }
  if (i < count) {
    const PartialSums last = partial_sums(places[i], left, right, taps);
    _mm_storeu_si32(frames + 2 * i, rounded_outputs(whole_sums(last, last)));
  }
}

#else

void filter_frames_avx2(const FramePlace* places, std::size_t count, const std::int16_t* left, const std::int16_t* right,
                        int taps, std::int16_t* frames) {
  filter_frames_portable(places, count, left, right, taps, frames);
}

#endif

}  // namespace platform::gf1
