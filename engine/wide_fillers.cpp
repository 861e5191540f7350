// The fillers' pixel loops eight pixels at a time, for x86-64 processors with AVX2. The rows and
// spans are the plain form's (draw_planned_rows), and so are the pixels' indices and colours
// (filler_pixels.h): only the lanes are twice as wide. A pixel's map indices come out of the
// vectors as the plain form's do, one load each, and the pixel reads its maps and is written
// alone. Gathers were measured and left out: on the processors this was tuned on one gather of
// eight costs more than the eight loads it stands for.
//
// The whole row walk is built here for AVX2: one function a filler (WideSpans::draw_rows) is
// marked for it and takes every call in it into its own code, the rows' and the spans', so the
// spans cost no call and the wide lanes serve every span. Nothing else in this file is marked,
// and what it takes in is generic code (vector extensions, no intrinsics), so any copy of a
// header's function that the compiler keeps out of line here is baseline code under the same
// name as everywhere else. The AVX2 code runs only after the processor was asked
// (wide_filler_paths).
#include "engine/filler_paths.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// The index templates of texel_index.h are instantiated here for eight-lane vectors. They are
// inlined into the AVX2 functions below, so the warning that such a vector passed without AVX
// changes the calling convention does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/filler_form.h"
#include "engine/scan_convert.h"
#include "engine/texel_index.h"

namespace engine {

namespace {

// Eight consecutive pixels' values, or their map indices, side by side.
using Wide = std::uint32_t __attribute__((vector_size(32)));
constexpr int wide_count = 8;

// Writes `count` (1..8) pixels from pixels[0] in the direction D, from their map indices in lanes.
template <int D, typename Colour, std::size_t M>
[[gnu::always_inline]] inline void write_from_lanes(std::uint8_t* pixels, int count, const std::array<Wide, M>& at,
                                                    Colour colour) {
  if constexpr (M == 1) {
    // One index a pixel: taken out of its register, which is sooner than through memory. The
    // pixels go as the plain form's last group of a one- or two-value span.
    write_group_start<D, wide_count>(pixels, count, [&](std::ptrdiff_t k) { return colour(std::array{at[0][k]}); });
  } else {
    static_assert(M == 2, "a pixel reads the maps at one or two indices");
    // A pixel's two indices side by side in one 64-bit word, which it loads at once: the loads
    // are what such a loop runs short of. The pairs interleave within each half of the vectors
    // (pixels 0, 1 and 4, 5 in the first word of pairs, 2, 3 and 6, 7 in the second), which is
    // one instruction each. Read through volatile, the words come back one load each, and the
    // compiler does not take them out of the registers with shuffles instead.
    const Wide low = __builtin_shufflevector(at[0], at[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Wide high = __builtin_shufflevector(at[0], at[1], 2, 10, 3, 11, 6, 14, 7, 15);
    alignas(32) std::uint64_t pairs[wide_count];
    std::memcpy(pairs, &low, sizeof low);
    std::memcpy(pairs + 4, &high, sizeof high);
    const volatile std::uint64_t* const words = pairs;
    constexpr int slot[wide_count] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int k = 0; k < count; ++k) {
      const std::uint64_t pair = words[slot[k]];
      pixels[k * D] = colour(std::array{static_cast<std::uint32_t>(pair), static_cast<std::uint32_t>(pair >> 32)});
    }
  }
}

// Writes a span in the direction D, eight pixels' indices at a time. A one- or two-value span's
// last group, 1 to 8 pixels, goes as write_group_start writes it; a four-value span's last pixels,
// fewer than eight, from one more step of the lanes.
template <int D, int N, typename Indices, typename Colour>
[[gnu::always_inline]] inline void write_in_wide_lanes(const Span<N>& span, Indices indices, Colour colour) {
  std::array<Wide, N> lanes, steps;
  for (int i = 0; i < N; ++i) {
    // The four-pixel offsets, then the same four pixels on: the offsets of eight.
    const Lanes four = span.lanes->offsets[i], step = span.lanes->steps[i];
    lanes[i] = span.values[i] + __builtin_shufflevector(four, four + step, 0, 1, 2, 3, 4, 5, 6, 7);
    steps[i] = __builtin_shufflevector(step, step, 0, 1, 2, 3, 0, 1, 2, 3) * 2;
  }
  std::uint8_t* pixels = span.row_pixels + span.first;
  int n = span.count;
  // The whole groups; a one- or two-value span keeps its last group, however full, for the end.
  constexpr int groups_while_more_than = overlapping_groups<N> ? wide_count : wide_count - 1;
  for (; n > groups_while_more_than; n -= wide_count, pixels += wide_count * D) {
    write_from_lanes<D>(pixels, wide_count, indices(lanes), colour);
    for (int i = 0; i < N; ++i) lanes[i] += steps[i];
  }
  if (overlapping_groups<N> || n > 0) write_from_lanes<D>(pixels, n, indices(lanes), colour);
}

// Four-value spans shorter than this are written as the plain form writes them (four at a time
// from eight pixels, then one by one).
constexpr int wide_from_count = 8;

// The span writer eight pixels at a time, and the rows that draw with it.
template <int N, typename Indices, typename Colour>
struct WideSpans {
  Indices indices;
  Colour colour;
  [[gnu::always_inline]] void operator()(const Span<N>& span) const {
    if (!overlapping_groups<N> && span.count < wide_from_count)
      write_run(span, indices, colour);
    else if (span.direction > 0)
      write_in_wide_lanes<1>(span, indices, colour);
    else
      write_in_wide_lanes<-1>(span, indices, colour);
  }
  // The row walk and every span writer in it, inlined whole into this one function for AVX2.
  [[gnu::target("avx2"), gnu::flatten]] static void draw_rows(const FillTarget& target, const TrianglePlan& plan,
                                                              const WideSpans& spans) {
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
