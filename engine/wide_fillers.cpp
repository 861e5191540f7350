// The fillers' span writer eight pixels at a time, for x86-64 processors with AVX2. The rows and
// spans are the plain form's (draw_planned_rows), and so are the pixels' indices and colours
// (filler_pixels.h): only the lanes are twice as wide. A pixel's map indices come out of the
// vectors as the plain form's do, one load or one extraction each, and the pixel reads its maps
// and is written alone. Gathers were measured and left out: on the processors this was tuned on
// one gather of eight costs more than the eight loads it stands for.
//
// Only the functions marked for AVX2 use it, and they run only after the processor was asked
// (wide_filler_paths), so the rest of the program keeps to the baseline instruction set.
#include "engine/filler_paths.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// The index templates of texel_index.h are instantiated here for eight-lane vectors. They are
// inlined into the AVX2 functions below, so the warning that such a vector passed without AVX
// changes the calling convention does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/filler_form.h"
#include "engine/scan_convert.h"
#include "engine/texel_index.h"

namespace engine {

namespace {

// Eight consecutive pixels' values, or their map indices, side by side.
using Wide = std::uint32_t __attribute__((vector_size(32)));
constexpr int wide_count = 8;

// Writes `count` (1..8) pixels from row[x] in the direction D, from their map indices in lanes.
template <int D, typename Colour, std::size_t M>
[[gnu::target("avx2"), gnu::always_inline]] inline void write_from_lanes(std::uint8_t* row, int x, int count,
                                                                         const std::array<Wide, M>& at, Colour colour) {
  if constexpr (M == 1) {
    // One index a pixel: taken out of its register, which is sooner than through memory.
    for (int k = 0; k < count; ++k) row[x + k * D] = colour(std::array{at[0][k]});
  } else {
    static_assert(M == 2, "a pixel reads the maps at one or two indices");
    // A pixel's two indices side by side in one 64-bit word, which it loads at once: the loads
    // are what such a loop runs short of. unpacklo pairs pixels 0, 1 and 4, 5; unpackhi 2, 3 and
    // 6, 7. Read through volatile, the words come back one load each, and the compiler does not
    // take them out of the registers with shuffles instead.
    alignas(32) std::uint64_t pairs[wide_count];
    const __m256i first = reinterpret_cast<__m256i>(at[0]), second = reinterpret_cast<__m256i>(at[1]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(pairs), _mm256_unpacklo_epi32(first, second));
    _mm256_store_si256(reinterpret_cast<__m256i*>(pairs + 4), _mm256_unpackhi_epi32(first, second));
    const volatile std::uint64_t* const words = pairs;
    constexpr int slot[wide_count] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int k = 0; k < count; ++k) {
      const std::uint64_t pair = words[slot[k]];
      row[x + k * D] = colour(std::array{static_cast<std::uint32_t>(pair), static_cast<std::uint32_t>(pair >> 32)});
    }
  }
}

// Writes a span in the direction D, eight pixels' indices at a time; the last ones, fewer than
// eight, from one more step of the lanes.
template <int D, int N, typename Indices, typename Colour>
[[gnu::target("avx2"), gnu::always_inline]] inline void write_in_wide_lanes(const Span<N>& span, Indices indices,
                                                                            Colour colour) {
  std::uint8_t* const row = span.row_pixels;
  std::array<Wide, N> lanes, steps;
  for (int i = 0; i < N; ++i) {
    // The four-pixel offsets, then the same four pixels on: the offsets of eight.
    const Lanes four = span.lanes->offsets[i], next = four + span.lanes->steps[i];
    const __m256i offsets = _mm256_inserti128_si256(_mm256_castsi128_si256(reinterpret_cast<__m128i>(four)),
                                                    reinterpret_cast<__m128i>(next), 1);
    lanes[i] = span.values[i] + reinterpret_cast<Wide>(offsets);
    steps[i] = Wide{} + wide_count * span.gradients[i];
  }
  int x = span.first, n = span.count;
  for (; n >= wide_count; n -= wide_count, x += wide_count * D) {
    write_from_lanes<D>(row, x, wide_count, indices(lanes), colour);
    for (int i = 0; i < N; ++i) lanes[i] += steps[i];
  }
  if (n > 0) write_from_lanes<D>(row, x, n, indices(lanes), colour);
}

// A span eight pixels at a time.
template <int N, typename Indices, typename Colour>
[[gnu::target("avx2")]] void write_long_span(const Span<N>& span, Indices indices, Colour colour) {
  if (span.direction > 0)
    write_in_wide_lanes<1>(span, indices, colour);
  else
    write_in_wide_lanes<-1>(span, indices, colour);
}

// The span writer handed to draw_planned_rows. draw_planned_rows is baseline code, which cannot
// take AVX2 code in, so an AVX2 span writer is a call, around which the row's vector registers
// are saved and restored: spans under 16 pixels are written in the row's own code through the
// plain writer, and only the longer ones pay for the call.
template <int N, typename Indices, typename Colour>
struct WideSpans {
  Indices indices;
  Colour colour;
  [[gnu::always_inline]] void operator()(const Span<N>& span) const {
    if (span.count < 2 * wide_count)
      write_run(span, indices, colour);
    else
      write_long_span(span, indices, colour);
  }
  static void draw_rows(const FillTarget& target, const TrianglePlan& plan, const WideSpans& spans) {
    draw_planned_rows<N>(target, plan, spans);
  }
};

const FillerPaths wide_paths = FillerForm<WideSpans>::paths("avx2");

}  // namespace

const FillerPaths* wide_filler_paths() {
  // The compiler's run-time library asks the processor once, and also checks that the system
  // saves the 32-byte registers.
  return __builtin_cpu_supports("avx2") ? &wide_paths : nullptr;
}

}  // namespace engine

#else

namespace engine {

const FillerPaths* wide_filler_paths() { return nullptr; }

}  // namespace engine

#endif
