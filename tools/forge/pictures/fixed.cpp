#include "tools/forge/pictures/fixed.h"

#include <array>

#include "tools/forge/mesh/fixed_math.h"

namespace forge::pictures {

std::uint32_t isqrt(std::uint64_t n) { return static_cast<std::uint32_t>(mesh::isqrt(n)); }

std::int32_t length(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int32_t>(isqrt(static_cast<std::uint64_t>(dx * dx + dy * dy)));
}

namespace {

constexpr int quarter_steps = 1024;  // table entries per quarter turn

// sin(π/2 · i / 1024) in Q30 by its Taylor series, summed in 64-bit fixed point; the terms up to
// x^15 leave an error far below one Q16 step.
std::int64_t taylor_sin_q30(int i) {
  constexpr std::int64_t half_pi_q30 = 1686629713;  // π/2 · 2^30
  const std::int64_t x = half_pi_q30 * i / quarter_steps;
  std::int64_t term = x;
  std::int64_t sum = x;
  for (int k = 1; k <= 7; ++k) {
    term = -((term * x) >> 30) * x >> 30;
    term /= (2 * k) * (2 * k + 1);
    sum += term;
  }
  return sum;
}

const std::array<std::int32_t, quarter_steps + 1>& quarter_table() {
  static const std::array<std::int32_t, quarter_steps + 1> table = [] {
    std::array<std::int32_t, quarter_steps + 1> t{};
    for (int i = 0; i <= quarter_steps; ++i)
      t[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((taylor_sin_q30(i) + (1 << 13)) >> 14);
    return t;
  }();
  return table;
}

}  // namespace

std::int32_t sin_q16(std::uint32_t angle) {
  // 4096 steps to the turn, interpolated linearly between them.
  const std::uint32_t a = angle & 0xFFFF;
  const std::uint32_t step = a >> 4;
  const std::int32_t frac = static_cast<std::int32_t>(a & 15);
  auto at = [](std::uint32_t s) {
    const std::uint32_t quadrant = (s >> 10) & 3;
    const std::uint32_t i = s & 1023;
    const auto& t = quarter_table();
    switch (quadrant) {
      case 0: return t[i];
      case 1: return t[1024 - i];
      case 2: return -t[i];
      default: return -t[1024 - i];
    }
  };
  const std::int32_t s0 = at(step);
  const std::int32_t s1 = at((step + 1) & 4095);
  return s0 + (s1 - s0) * frac / 16;
}

std::int32_t cos_q16(std::uint32_t angle) { return sin_q16(angle + 16384); }

std::uint32_t atan2_turn(std::int64_t y, std::int64_t x) {
  if (x == 0 && y == 0) return 0;
  // Reduce to the first octant, then search the sine table: an angle good to a few units.
  const std::int64_t ax = x < 0 ? -x : x;
  const std::int64_t ay = y < 0 ? -y : y;
  const bool swap = ay > ax;
  const std::int64_t num = swap ? ax : ay;
  const std::int64_t den = swap ? ay : ax;
  // tan(a) = num / den, a in 0..8192: binary search on tan = sin / cos.
  std::uint32_t lo = 0, hi = 8192;
  while (lo < hi) {
    const std::uint32_t mid = (lo + hi + 1) / 2;
    if (static_cast<std::int64_t>(sin_q16(mid)) * den <= static_cast<std::int64_t>(cos_q16(mid)) * num)
      lo = mid;
    else
      hi = mid - 1;
  }
  std::uint32_t a = swap ? 16384 - lo : lo;
  if (x < 0) a = 32768 - a;
  if (y < 0) a = (65536 - a) & 0xFFFF;
  return a & 0xFFFF;
}

}  // namespace forge::pictures
