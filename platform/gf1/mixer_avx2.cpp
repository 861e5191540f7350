// A run of a voice eight updates at a time, with the AVX2 instructions: the same sums as the
// portable run, in the same integer arithmetic, so the bytes are the same.
//
// Only these functions are compiled for AVX2 (the rest of the program runs on any x86-64), and
// they are called only once the processor has said it has it.
#include "platform/gf1/mixer_run.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::gf1 {

#if defined(__x86_64__)

namespace {

constexpr int lanes = 8;

// How each lane finds the two neighbouring samples it interpolates between.
enum class Pairs {
  byte_windows,  // 8-bit voice up to about 4.7 samples an update: each half of the lanes
                 // finds its bytes within one 16-byte load
  byte_gather,   // 8-bit voice: four bytes loaded at each lane's address
  word_gather,   // 16-bit voice: four bytes loaded at each lane's word, the word and the next
};

constexpr int half_lanes = lanes / 2;  // the lanes in each 128-bit half

// The lowest and highest address a run interpolates from (each update reads the sample there and
// the next one).
struct RunSpan {
  std::uint32_t lowest;
  std::uint32_t highest;
};

RunSpan span_of(const Voice& v, int count) {
  const std::uint32_t travel = step_of(v) * static_cast<std::uint32_t>(count - 1);
  const bool backward = v.control & voice_backward;
  const std::uint32_t first = v.position >> fraction_bits;
  const std::uint32_t last = (backward ? v.position - travel : v.position + travel) >> fraction_bits;
  return backward ? RunSpan{last, first} : RunSpan{first, last};
}

// The loads may not reach past the card's memory, and a 16-bit voice's next word must follow in
// the next two bytes (it does not after a word address ending in 0x1FFFF: the word after that
// lies at the start of its bank).
bool pairs_fit(Pairs how, const Voice& v, int count) {
  const RunSpan span = span_of(v, count);
  switch (how) {
    case Pairs::byte_windows: {
      // Four lanes cover at most this many addresses after their lowest, whose neighbour is one
      // further: both must lie inside the 16 bytes.
      const std::uint32_t reach = ((half_lanes - 1) * step_of(v) + (1u << fraction_bits) - 1) >> fraction_bits;
      return reach + 1 < 16 && span.highest + 16 <= memory_bytes;
    }
    case Pairs::byte_gather:
      return span.highest + 4 <= memory_bytes;
    case Pairs::word_gather:
      return (span.lowest | 0x1FFFF) > span.highest;
  }
  return false;
}

// Each lane's two signed bytes, here and next, sign-extended into the two 16-bit halves of the
// lane. `bytes` holds each lane's pair in byte `at` and `at + 1` of the 16 in its half.
__attribute__((target("avx2"))) __m256i spread_byte_pairs(__m256i bytes, __m256i at) {
  // Shuffle control [none, at, none, at + 1] puts the bytes at the top of the halves, and the
  // arithmetic shift brings them down with their sign. The control is `at` (below 16) copied to
  // bytes 1 and 3, plus 0x80 ("none") in bytes 0 and 2 and 1 in byte 3.
  const __m256i copy_at = _mm256_setr_epi8(-1, 0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12,
                                           -1, 0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12);
  const __m256i control = _mm256_add_epi32(_mm256_shuffle_epi8(at, copy_at), _mm256_set1_epi32(0x01800080));
  return _mm256_srai_epi16(_mm256_shuffle_epi8(bytes, control), 8);
}

// The addresses each half of the lanes reads lowest at: lanes 0 and 4 moving forward, 3 and 7
// moving backward.
struct HalfLowest {
  std::uint32_t low;
  std::uint32_t high;
};

__attribute__((target("avx2"))) __m128i load16(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

template <Pairs how>
__attribute__((target("avx2"))) __m256i pairs_at(const std::uint8_t* memory, __m256i address, HalfLowest lowest, bool backward) {
  const int* base = reinterpret_cast<const int*>(memory);
  if constexpr (how == Pairs::byte_windows) {
    const __m256i windows = _mm256_inserti128_si256(_mm256_castsi128_si256(load16(memory + lowest.low)), load16(memory + lowest.high), 1);
    const __m256i lowest_lane = backward ? _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7) : _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
    return spread_byte_pairs(windows, _mm256_sub_epi32(address, _mm256_permutevar8x32_epi32(address, lowest_lane)));
  } else if constexpr (how == Pairs::byte_gather) {
    // Lane k's four bytes sit at bytes 4k .. 4k + 3 of its half.
    const __m256i at = _mm256_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12);
    return spread_byte_pairs(_mm256_i32gather_epi32(base, address, 1), at);
  } else {
    // The 16-bit words already are the pair; word a lies at byte (a & 0x1FFFF) * 2 of bank a >> 18.
    const __m256i in_bank = _mm256_slli_epi32(_mm256_and_si256(address, _mm256_set1_epi32(0x1FFFF)), 1);
    const __m256i byte = _mm256_or_si256(in_bank, _mm256_and_si256(address, _mm256_set1_epi32(0xC0000)));
    return _mm256_i32gather_epi32(base, byte, 1);
  }
}

// The portable run's interpolation, here * 512 + (next - here) * fraction taken apart as
// here * (512 - fraction) + next * fraction: one multiply-add of the pair by the pair of weights.
// A 16-bit voice's then drops the 8 bits that an 8-bit voice's factor 256 takes up.
template <Pairs how>
__attribute__((target("avx2"))) __m256i interpolate(__m256i pairs, __m256i position) {
  const __m256i fraction = _mm256_and_si256(position, _mm256_set1_epi32((1 << fraction_bits) - 1));
  const __m256i weights = _mm256_or_si256(_mm256_slli_epi32(fraction, 16), _mm256_sub_epi32(_mm256_set1_epi32(512), fraction));
  const __m256i samples = _mm256_madd_epi16(pairs, weights);
  return how == Pairs::word_gather ? _mm256_srai_epi32(samples, 8) : samples;
}

// Adds the eight samples times the gains into eight interleaved left, right pairs: each sample
// goes to both halves of a pair of 64-bit lanes and meets [left, right, left, right].
__attribute__((target("avx2"))) void add_sounds(std::int64_t* accumulators, __m256i samples, __m256i gains) {
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m256i spread = _mm256_setr_epi32(2 * quarter, 0, 2 * quarter, 0, 2 * quarter + 1, 0, 2 * quarter + 1, 0);
    const __m256i products = _mm256_mul_epi32(_mm256_permutevar8x32_epi32(samples, spread), gains);
    auto* at = reinterpret_cast<__m256i*>(accumulators + 4 * quarter);
    _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), products));
  }
}

// Mixes the run's whole groups of eight updates; returns how many updates it mixed.
template <Pairs how>
__attribute__((target("avx2"))) int mix_lanes(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count,
                                              SideGains gains) {
  const std::int32_t step = static_cast<std::int32_t>(step_of(v));
  const bool backward = v.control & voice_backward;
  const std::int32_t delta = backward ? -step : step;
  // From lane 0's position to the low half's lowest, and on to the high half's.
  const auto to_low = static_cast<std::uint32_t>(backward ? (half_lanes - 1) * delta : 0);
  const auto to_high = static_cast<std::uint32_t>(half_lanes * delta);
  __m256i position = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(v.position)),
                                      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(delta)));
  const __m256i advance = _mm256_set1_epi32(lanes * delta);
  const __m256i side_gains = _mm256_setr_epi64x(gains.left, gains.right, gains.left, gains.right);
  std::uint32_t first = v.position;  // lane 0's position
  int done = 0;
  for (; done + lanes <= count; done += lanes) {
    const std::uint32_t low = first + to_low;
    const HalfLowest lowest{low >> fraction_bits, (low + to_high) >> fraction_bits};
    const __m256i pairs = pairs_at<how>(memory, _mm256_srli_epi32(position, fraction_bits), lowest, backward);
    add_sounds(accumulators + 2 * done, interpolate<how>(pairs, position), side_gains);
    position = _mm256_add_epi32(position, advance);
    first += static_cast<std::uint32_t>(lanes * delta);
  }
  v.position = first;
  return done;
}

int mix_whole_lanes(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains) {
  if (count < lanes) return 0;
  if (v.control & voice_16bit) {
    return pairs_fit(Pairs::word_gather, v, count) ? mix_lanes<Pairs::word_gather>(v, memory, accumulators, count, gains) : 0;
  }
  if (pairs_fit(Pairs::byte_windows, v, count)) return mix_lanes<Pairs::byte_windows>(v, memory, accumulators, count, gains);
  if (pairs_fit(Pairs::byte_gather, v, count)) return mix_lanes<Pairs::byte_gather>(v, memory, accumulators, count, gains);
  return 0;
}

}  // namespace

void mix_run_avx2(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains) {
  const int done = mix_whole_lanes(v, memory, accumulators, count, gains);
  // The last few updates, and runs whose loads would not fit, one at a time.
  mix_run_portable(v, memory, accumulators + 2 * done, count - done, gains);
}

#else

void mix_run_avx2(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains) {
  mix_run_portable(v, memory, accumulators, count, gains);
}

#endif

}  // namespace platform::gf1
