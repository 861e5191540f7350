#include "platform/gf1/lowpass.h"

#include <cstdlib>

namespace platform::gf1 {

namespace {

constexpr std::int64_t one_q30 = std::int64_t{1} << 30;
constexpr std::int64_t pi_q30 = 3373259426;  // pi with 30 fraction bits

// sin(y) for 0 <= y <= pi/2, both with 30 fraction bits, by its Taylor series to the 15th power
// in Horner form (the first term left out is below 1e-11 there).
std::int64_t sine_of_small_angle(std::int64_t y) {
  const std::int64_t y2 = (y * y) >> 30;
  std::int64_t p = one_q30;
  for (const std::int64_t divisor : {210, 156, 110, 72, 42, 20, 6}) p = one_q30 - ((y2 * p) >> 30) / divisor;
  return (y * p) >> 30;
}

// Integer square root, rounded down.
std::uint64_t square_root(std::uint64_t n) {
  std::uint64_t root = 0;
  for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return root;
}

// The modified Bessel function I0(x), x and result with 24 fraction bits: the sum of
// ((x/2)^k / k!)^2, each term made from the one before.
std::int64_t bessel_i0(std::int64_t x_q24) {
  const std::int64_t half = x_q24 / 2;
  const std::int64_t quarter_square = (half * half) >> 24;
  std::int64_t term = std::int64_t{1} << 24;
  std::int64_t sum = term;
  for (std::int64_t k = 1; term != 0; ++k) {
    term = ((term * quarter_square) >> 24) / (k * k);
    sum += term;
  }
  return sum;
}

constexpr std::int64_t kaiser_beta_q24 = std::int64_t{8} << 24;

// The Kaiser window at distance u (30 fraction bits, 0 <= u <= half width), 24 fraction bits.
std::int64_t kaiser_window(std::int64_t u_q30) {
  const std::int64_t r = u_q30 / lowpass_half_width;  // 0..1
  const std::int64_t inside = one_q30 - ((r * r) >> 30);
  const std::int64_t root_q30 = static_cast<std::int64_t>(square_root(static_cast<std::uint64_t>(inside) << 30));
  const std::int64_t x_q24 = (kaiser_beta_q24 * root_q30) >> 30;
  return (bessel_i0(x_q24) << 24) / bessel_i0(kaiser_beta_q24);
}

// sin(pi a) / (pi a) for a = 27/32 u, the sinc of the half-amplitude point 27/64; 30 fraction bits.
std::int64_t sinc(std::int64_t u_q30) {
  if (u_q30 == 0) return one_q30;
  const std::int64_t a_q30 = u_q30 * 27 / 32;
  const std::uint32_t turns = static_cast<std::uint32_t>(a_q30 * 2);  // a/2 turns, 32 fraction bits
  const std::int64_t pi_a_q30 = (pi_q30 * (a_q30 >> 6)) >> 24;
  return (sine_of_turns(turns) << 30) / pi_a_q30;
}

}  // namespace

std::int64_t sine_of_turns(std::uint32_t turns) {
  const std::uint32_t quadrant = turns >> 30;
  std::uint32_t within = turns & 0x3FFFFFFF;  // 0 .. a quarter turn, 32 fraction bits of a turn
  if (quadrant & 1) within = 0x40000000 - within;
  const std::int64_t y = (static_cast<std::int64_t>(within) * pi_q30) >> 31;  // radians, 30 fraction bits
  const std::int64_t s = sine_of_small_angle(y);
  return quadrant & 2 ? -s : s;
}

const std::vector<std::int32_t>& lowpass_table() {
  // Computed once and never changed: every card shares it.
  static const std::vector<std::int32_t> table = [] {
    std::vector<std::int32_t> t(lowpass_half_width * lowpass_table_steps + 1);
    for (std::size_t i = 0; i < t.size(); ++i) {
      const std::int64_t u_q30 = (static_cast<std::int64_t>(i) << 30) / lowpass_table_steps;
      t[i] = static_cast<std::int32_t>((sinc(u_q30) * kaiser_window(u_q30)) >> 24);
    }
    return t;
  }();
  return table;
}

std::int32_t lowpass_at(std::int64_t distance_q32) {
  const std::uint64_t d = static_cast<std::uint64_t>(std::llabs(distance_q32));
  const std::uint64_t scaled = d * lowpass_table_steps;  // table steps, 32 fraction bits
  const std::uint64_t index = scaled >> 32;
  const auto& table = lowpass_table();
  if (index + 1 >= table.size()) return 0;
  const std::int64_t fraction = static_cast<std::int64_t>((scaled >> 16) & 0xFFFF);
  const std::int64_t a = table[index];
  const std::int64_t b = table[index + 1];
  return static_cast<std::int32_t>(a + (((b - a) * fraction) >> 16));
}

}  // namespace platform::gf1
