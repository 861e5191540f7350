// The scan conversion every filler shares, parameterised by how many values it interpolates, which
// of them get the texture-seam correction, which map indices a pixel's values give and how its
// colour comes from the maps at those indices.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "engine/fillers.h"
#include "engine/fixed.h"

namespace engine {

// A corner reduced to what the scan conversion needs: position and the N values it interpolates.
template <int N>
struct ScanCorner {
  std::int16_t row, column;
  std::array<std::int16_t, N> k;
};

// Four consecutive pixels' values side by side. Their arithmetic is the same wrapping 32-bit
// arithmetic lane by lane, so a run works out four pixels' map indices at once.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
inline constexpr int lane_count = 4;

// What four pixels at a time add to each value, fixed for the whole triangle as the gradients are:
// the offsets of the four pixels from the first, and the step to the next four.
template <int N>
struct LaneSteps {
  std::array<Lanes, N> offsets;
  std::array<Lanes, N> steps;

  static LaneSteps of(const std::array<std::uint32_t, N>& gradients) {
    LaneSteps lanes;
    for (int i = 0; i < N; ++i) {
      lanes.offsets[i] = Lanes{0, gradients[i], 2 * gradients[i], 3 * gradients[i]};
      lanes.steps[i] = Lanes{} + lane_count * gradients[i];
    }
    return lanes;
  }
};

// One span, ready to be written: `count` pixels from `row_pixels[first]`, stepping by `direction`
// (+1 or -1), the values (16.16, wrapping) adding their gradients after each pixel. Every pixel of
// the run lies in the row.
template <int N>
struct Span {
  std::uint8_t* row_pixels;
  int first;
  int count;
  int direction;
  std::array<std::uint32_t, N> values;     // 16.16
  std::array<std::uint32_t, N> gradients;  // 16.16 per pixel in the drawing direction
  const LaneSteps<N>* lanes;               // the gradients four pixels at a time
};

// Fillers of one or two values write every span in lanes, the last group as write_group_start
// writes it. The four-value fillers write spans under lanes_from_count pixels one by one, their
// values side by side, and the last pixels of longer ones as many as are left: setting up the
// lanes of four values costs about what a few pixels do, and with every span in lanes the frames
// of the four-value sets took 1-3% more instructions.
template <int N>
inline constexpr bool overlapping_groups = N <= 2;
// Four-value runs at least this long are worked out four pixels at a time.
inline constexpr int lanes_from_count = 8;

// Writes the first `count` pixels (1 to G, G 4 or 8) of a group of G from pixels[0] in the
// direction D, pixel k taking colour_of(k), without a test per pixel: they go as two halves of
// the largest power of two that is at most `count`, the second half ending at the last pixel, so
// that the halves overlap where `count` is short of twice the half, and the pixels of the overlap
// are written twice with the same colour. Every pixel written is one of the first `count`.
template <int D, int G, typename ColourOf>
[[gnu::always_inline]] inline void write_group_start(std::uint8_t* pixels, int count, const ColourOf& colour_of) {
  static_assert(G == 4 || G == 8, "a group is four or eight pixels");
  // Pointer-sized positions, so that each half's pixels and indices are its start plus a constant.
  auto put = [&](std::ptrdiff_t k, std::ptrdiff_t from) { pixels[(from + k) * D] = colour_of(from + k); };
  if (G == 8 && count >= 4) {
    const std::ptrdiff_t last_four = count - 4;
    for (int k = 0; k < 4; ++k) put(k, 0);
    for (int k = 0; k < 4; ++k) put(k, last_four);
  } else if (count >= 2) {
    const std::ptrdiff_t last_two = count - 2;
    put(0, 0), put(1, 0);
    put(0, last_two), put(1, last_two);
  } else {
    put(0, 0);
  }
}

// Writes a span of a one- or two-value filler from `pixels`, four pixels' indices at a time; the
// last group, 1 to 4 pixels, as write_group_start writes it.
template <int D, int N, typename Indices, typename Colour>
[[gnu::always_inline]] inline void write_in_overlapping_lanes(std::uint8_t* pixels, const Span<N>& span,
                                                              const Indices& indices, const Colour& colour) {
  const LaneSteps<N>& steps = *span.lanes;
  std::array<Lanes, N> lanes;
  for (int i = 0; i < N; ++i) lanes[i] = span.values[i] + steps.offsets[i];
  for (int n = span.count;; n -= lane_count, pixels += lane_count * D) {
    const auto lane_indices = indices(lanes);
    constexpr int m = static_cast<int>(std::tuple_size_v<std::remove_const_t<decltype(lane_indices)>>);
    alignas(16) std::uint32_t at[m][lane_count];
    for (int j = 0; j < m; ++j) std::memcpy(at[j], &lane_indices[j], sizeof(Lanes));
    // The indices go out through memory and come back one load each: left to itself the compiler
    // takes each lane out of its register with shuffles, two or three instructions an index, and
    // this loop is bound by its instructions. Read through volatile, each index is one load, and
    // the lanes stay in their registers (an empty asm statement saying that `at` changed kept
    // them in memory instead, and each step of the lanes then waited for the last one's store).
    const volatile std::uint32_t(*const indices_at)[lane_count] = at;
    auto colour_of = [&](std::ptrdiff_t k) {
      std::array<std::uint32_t, m> one;
      for (int j = 0; j < m; ++j) one[j] = indices_at[j][k];
      return colour(one);
    };
    if (n <= lane_count) {
      write_group_start<D, lane_count>(pixels, n, colour_of);
      return;
    }
    for (int k = 0; k < lane_count; ++k) pixels[k * D] = colour_of(k);
    for (int i = 0; i < N; ++i) lanes[i] += steps.steps[i];
  }
}

// Writes `n` pixels from row[x] four at a time, while four or more are left. Leaves `values`, `x`
// and `n` at the first pixel not written.
template <int D, int N, typename Indices, typename Colour>
inline void write_in_lanes(std::uint8_t* row, int& x, int& n, std::array<std::uint32_t, N>& values,
                           const LaneSteps<N>& steps, const Indices& indices, const Colour& colour) {
  std::array<Lanes, N> lanes;
  const std::array<Lanes, N> lane_gradients = steps.steps;
  for (int i = 0; i < N; ++i) lanes[i] = values[i] + steps.offsets[i];
  for (; n >= lane_count; n -= lane_count, x += lane_count * D) {
    const auto lane_indices = indices(lanes);
    constexpr int m = static_cast<int>(std::tuple_size_v<std::remove_const_t<decltype(lane_indices)>>);
    alignas(16) std::uint32_t at[m][lane_count];
    for (int j = 0; j < m; ++j) std::memcpy(at[j], &lane_indices[j], sizeof(Lanes));
    const volatile std::uint32_t(*const indices_at)[lane_count] = at;  // as in write_in_overlapping_lanes
    for (int k = 0; k < lane_count; ++k) {
      std::array<std::uint32_t, m> one;
      for (int j = 0; j < m; ++j) one[j] = indices_at[j][k];
      row[x + k * D] = colour(one);
    }
    for (int i = 0; i < N; ++i) lanes[i] += lane_gradients[i];
  }
  for (int i = 0; i < N; ++i) values[i] = lanes[i][0];
}

// One pixel's four values side by side: where `indices` takes them so (it says takes_pixel_lanes),
// the pixels of a four-value run not worked out four at a time keep their values in one register
// and add their gradients at once.
struct PixelLanes {
  Lanes k;
};

// Writes one span. A pixel's colour is `colour(indices(values))`: `indices` turns the values into
// the map indices the pixel reads (it takes four pixels' Lanes, and one pixel's PixelLanes),
// `colour` reads the maps at one pixel's indices. The direction is a constant of the loops, so
// they are only the additions, the map reads and the writes. It goes into the caller whole, as
// draw_planned_rows calls it for every span.
template <int N, typename Indices, typename Colour>
[[gnu::always_inline]] inline void write_run(const Span<N>& span, Indices indices, Colour colour) {
  auto run = [&](auto step) {
    constexpr int d = decltype(step)::value;
    if constexpr (overlapping_groups<N>) {
      write_in_overlapping_lanes<d>(span.row_pixels + span.first, span, indices, colour);
    } else {
      static_assert(N == 4 && requires { Indices::takes_pixel_lanes; }, "a pixel's values side by side are four");
      std::array<std::uint32_t, N> values = span.values;
      std::uint8_t* const row = span.row_pixels;
      int n = span.count, x = span.first;
      if (n >= lanes_from_count) write_in_lanes<d, N>(row, x, n, values, *span.lanes, indices, colour);
      PixelLanes pixel{Lanes{values[0], values[1], values[2], values[3]}};
      const Lanes steps{span.gradients[0], span.gradients[1], span.gradients[2], span.gradients[3]};
      for (; n > 0; --n, x += d) {
        row[x] = colour(indices(pixel));
        pixel.k += steps;
      }
    }
  };
  if (span.direction > 0)
    run(std::integral_constant<int, 1>{});
  else
    run(std::integral_constant<int, -1>{});
}

// Texture coordinates run 0..512 around an object, so across the seam two corners hold values near
// 0 and near 512: when they differ by 400 or more either way, 512 goes onto the smaller one and
// the triangle is interpolated across the seam instead of back across the whole map.
constexpr void correct_seam(std::int16_t& p, std::int16_t& q) {
  const std::uint16_t d = static_cast<std::uint16_t>(p - q);
  if (d < 0x190 || d > 0xFE70) return;
  if (d <= 0x88B8)
    q = add16(q, 0x200);
  else
    p = add16(p, 0x200);
}

// Works out triangle a, b, c's plan (`seam_mask` bit i marks value i as a texture coordinate to
// correct). False when it has nothing to draw: wholly off the screen, no rows, or no width at the
// middle row.
template <int N>
bool plan_triangle(const FillTarget& target, const ScanCorner<N>& a, const ScanCorner<N>& b, const ScanCorner<N>& c,
                   unsigned seam_mask, TrianglePlan& plan) {
  static_assert(N <= triangle_plan_values, "a plan holds at most four values");
  if (misses_screen(target, {a.row, b.row, c.row}, {a.column, b.column, c.column})) return false;

  const ScanCorner<N>* top = &a;
  const ScanCorner<N>* bottom = &b;
  if (a.row > b.row) std::swap(top, bottom);
  if (c.row < top->row)
    top = &c;
  else if (bottom->row <= c.row)
    bottom = &c;
  if (bottom->row == top->row) return false;

  // The middle corner is the first of b, c, a that sits on neither the top's nor the bottom's place.
  auto same_place = [](const ScanCorner<N>& p, const ScanCorner<N>& q) {
    return p.row == q.row && p.column == q.column;
  };
  auto at_end = [&](const ScanCorner<N>& p) { return same_place(p, *top) || same_place(p, *bottom); };
  const ScanCorner<N>& middle = !at_end(b) ? b : !at_end(c) ? c : a;

  std::array<std::int16_t, N> k_top = top->k, k_bottom = bottom->k, k_middle = middle.k;
  for (int i = 0; i < N; ++i)
    if (seam_mask & (1u << i)) correct_seam(k_top[i], k_bottom[i]);

  // Long edge, per row going up.
  const std::int32_t rows = sub16(bottom->row, top->row);
  const std::int32_t column_step = div32(to_fixed(sub16(top->column, bottom->column)), rows);
  std::array<std::int32_t, N> k_step;
  for (int i = 0; i < N; ++i) k_step[i] = div32(to_fixed(sub16(k_top[i], k_bottom[i])), rows);

  // The long edge at the middle row, in whole numbers: the fractions are dropped here.
  const std::int32_t minus_t = neg32(sub16(middle.row, top->row));
  const std::int16_t column_long = add16(mul32(minus_t, column_step) >> 16, top->column);
  std::array<std::int16_t, N> k_long;
  for (int i = 0; i < N; ++i) k_long[i] = add16(mul32(minus_t, k_step[i]) >> 16, k_top[i]);
  if (middle.column == column_long) return false;
  for (int i = 0; i < N; ++i)
    if (seam_mask & (1u << i)) correct_seam(k_middle[i], k_long[i]);

  // Span gradients, always the change per pixel in the direction of drawing.
  const std::int32_t span_width = sub16(middle.column, column_long);
  plan.direction = column_long <= middle.column ? 1 : -1;
  for (int i = 0; i < N; ++i) {
    const std::int32_t g = div32(to_fixed(sub16(k_middle[i], k_long[i])), span_width);
    plan.gradients[i] = static_cast<std::uint32_t>(plan.direction > 0 ? g : neg32(g));
  }

  plan.middle_row = middle.row;
  plan.upper_rows = middle.row - top->row;
  plan.lower_rows = bottom->row - middle.row;
  plan.first_row = plan.upper_rows ? top->row + 1 : middle.row;
  plan.last_row = plan.lower_rows ? bottom->row - 1 : middle.row;
  plan.upper_step = static_cast<std::uint32_t>(
      plan.upper_rows ? div32(to_fixed(sub16(top->column, middle.column)), sub16(middle.row, top->row)) : 0);
  plan.lower_step = static_cast<std::uint32_t>(
      plan.lower_rows ? div32(to_fixed(sub16(bottom->column, middle.column)), sub16(bottom->row, middle.row)) : 0);
  plan.column_step = static_cast<std::uint32_t>(column_step);
  plan.start_long = static_cast<std::uint32_t>(to_fixed(column_long));
  plan.start_short = static_cast<std::uint32_t>(to_fixed(middle.column));
  for (int i = 0; i < N; ++i) {
    plan.value_steps[i] = static_cast<std::uint32_t>(k_step[i]);
    plan.start_values[i] = static_cast<std::uint32_t>(to_fixed(k_long[i]));
  }
  return true;
}

// Draws the target's rows of a planned triangle: `write_span` writes one Span<N>.
template <int N, typename WriteSpan>
void draw_planned_rows(const FillTarget& target, const TrianglePlan& plan, WriteSpan&& write_span) {
  const int width = target.width, height = target.height;
  std::array<std::uint32_t, N> gradients;
  for (int i = 0; i < N; ++i) gradients[i] = plan.gradients[i];
  const LaneSteps<N> lane_steps = LaneSteps<N>::of(gradients);
  const std::int32_t right_bound = target.right_bound;
  // Held apart from the target: a byte store may change anything read through a reference.
  std::uint8_t* const pixels = target.pixels;
  const int owned_first = std::max(0, target.first_row), owned_end = std::min(height, target.end_row);

  // The rows, with the drawing direction a constant: it is the triangle's, so every test on it
  // leaves the row loop.
  auto draw_rows = [&](auto direction_constant) {
    constexpr int dir = decltype(direction_constant)::value;
    // `clamps` is false for rows whose edges are known to lie on the screen's columns.
    auto draw_row = [&](bool clamps, std::uint8_t* row_pixels, std::uint32_t x_long_bits, std::uint32_t x_short_bits,
                        const std::array<std::uint32_t, N>& values) {
      Span<N> span{row_pixels, 0, 0, dir, values, gradients, &lane_steps};
      std::int32_t x_long = static_cast<std::int32_t>(x_long_bits);
      std::int32_t x_short = static_cast<std::int32_t>(x_short_bits);
      if (clamps) {
        // A start beyond an edge moves to the edge, the values advanced over the columns cut off.
        bool clamped_right = false, clamped_left = false;
        std::uint32_t cut = 0;
        if (x_long > right_bound) {
          cut = static_cast<std::uint32_t>((x_long >> 16) - (width - 1));
          x_long = right_bound;
          clamped_right = true;
        } else if (x_long < 0) {
          cut = static_cast<std::uint32_t>(neg32(x_long >> 16));
          x_long = 0;
          clamped_left = true;
        }
        if (cut != 0)
          for (int i = 0; i < N; ++i) span.values[i] += cut * gradients[i];
        if (x_short > right_bound) {
          x_short = right_bound;
          if (clamped_right) return;
        } else if (x_short < 0) {
          x_short = 0;
          if (clamped_left) return;
        }
      }
      span.first = x_long >> 16;
      const int last = x_short >> 16;
      span.count = std::abs(last - span.first) + 1;
      // Near a corner rounding can put the short edge on the wrong side of the long one, and the run
      // then heads toward the screen's edge: it stops there, before the loop, so the loop needs no test.
      span.count = std::min(span.count, dir > 0 ? width - span.first : span.first + 1);
      write_span(span);
    };

    // Upper half, from the middle row up to the row below the top; then the lower half, from the
    // middle row again down to the row above the bottom. One loop walks both, so that the row's
    // code stays in it once. Both halves start from the middle row's edges and values, so where the
    // upper half drew that row the lower one would only write the same pixels again: it starts a
    // row further on.
    struct Half {
      int rows, row_step;
      std::uint32_t long_step, short_step;
      std::array<std::uint32_t, N> value_steps;
    };
    std::array<std::uint32_t, N> k_up, k_down;
    for (int i = 0; i < N; ++i) {
      k_up[i] = plan.value_steps[i];
      k_down[i] = 0u - k_up[i];
    }
    const std::array<Half, 2> halves{Half{plan.upper_rows, -1, plan.column_step, plan.upper_step, k_up},
                                     Half{plan.lower_rows, 1, 0u - plan.column_step, plan.lower_step, k_down}};
    // Rows off the screen and rows of other parts are stepped over: the edges and values move the
    // skipped rows' steps at once, which in wrapping arithmetic lands exactly where row by row would.
    for (const Half& half : halves) {
      std::uint32_t x_long = plan.start_long, x_short = plan.start_short;
      std::array<std::uint32_t, N> values;
      for (int i = 0; i < N; ++i) values[i] = plan.start_values[i];
      auto advance = [&](int rows) {
        const std::uint32_t n = static_cast<std::uint32_t>(rows);
        x_long += n * half.long_step;
        x_short += n * half.short_step;
        for (int i = 0; i < N; ++i) values[i] += n * half.value_steps[i];
      };
      // The rows of the screen the target owns: upward from the middle row they end at the first,
      // downward at the last; the rows before them are passed over at once.
      int row = plan.middle_row;
      const int first = half.row_step > 0 && plan.upper_rows > 0;  // the middle row drawn already
      const int skip = half.row_step < 0 ? std::max(0, row - (owned_end - 1)) : std::max(first, owned_first - row);
      const int rows = std::min(half.rows, half.row_step < 0 ? row - owned_first + 1 : owned_end - row);
      if (skip >= rows) continue;
      if (skip != 0) {
        advance(skip);
        row += skip * half.row_step;
      }
      // The row's offset from one addition a row, the stride signed as the rows' direction.
      const std::ptrdiff_t stride = half.row_step * static_cast<std::ptrdiff_t>(width);
      std::ptrdiff_t row_offset = static_cast<std::ptrdiff_t>(row) * width;
      // An edge moves by the same step every row and, over a half's rows, by less than 2^31 in
      // all, so where it lies on the screen's columns at the first and the last row drawn it
      // does on every row between, and those rows need no clamping.
      const std::uint32_t last_step = static_cast<std::uint32_t>(rows - 1 - skip);
      auto on_columns = [&](std::uint32_t x) {
        return static_cast<std::int32_t>(x) >= 0 && static_cast<std::int32_t>(x) <= right_bound;
      };
      const bool clamps = !(on_columns(x_long) && on_columns(x_short) &&
                            on_columns(x_long + last_step * half.long_step) &&
                            on_columns(x_short + last_step * half.short_step));
      for (int r = skip; r < rows; ++r) {
        draw_row(clamps, pixels + row_offset, x_long, x_short, values);
        x_long += half.long_step;
        x_short += half.short_step;
        for (int i = 0; i < N; ++i) values[i] += half.value_steps[i];
        row_offset += stride;
      }
    }
  };
  if (plan.direction > 0)
    draw_rows(std::integral_constant<int, 1>{});
  else
    draw_rows(std::integral_constant<int, -1>{});
}

}  // namespace engine
