#include "tools/forge/mesh/fixed_math.h"

namespace forge::mesh {
namespace {

// atan(2^-i) in kTurn units, i = 0..31: the CORDIC step angles.
constexpr std::int64_t kStepAngle[32] = {
    536870912, 316933406, 167458907, 85004756, 42667331, 21354465, 10679838, 5340245,
    2670163,   1335087,   667544,    333772,   166886,   83443,    41722,    20861,
    10430,     5215,      2608,      1304,     652,      326,      163,      81,
    41,        20,        10,        5,        3,        1,        1,        0};
// The product of 1 / sqrt(1 + 2^-2i) over all steps, 2.30: it cancels the CORDIC gain.
constexpr std::int64_t kInverseGain = 652032874;

}  // namespace

SinCos sin_cos(std::int64_t angle) {
  // Reduce to (-quarter, quarter] and remember a half-turn flip.
  std::int64_t a = angle % kTurn;
  if (a < 0) a += kTurn;
  bool flip = false;
  if (a > kTurn / 4 && a <= 3 * kTurn / 4) {
    a -= kTurn / 2;
    flip = true;
  } else if (a > 3 * kTurn / 4) {
    a -= kTurn;
  }
  std::int64_t x = kInverseGain;
  std::int64_t y = 0;
  for (int i = 0; i < 32; ++i) {
    const std::int64_t dx = y >> i;
    const std::int64_t dy = x >> i;
    if (a >= 0) {
      x -= dx;
      y += dy;
      a -= kStepAngle[i];
    } else {
      x += dx;
      y -= dy;
      a += kStepAngle[i];
    }
  }
  return flip ? SinCos{-y, -x} : SinCos{y, x};
}

std::int64_t atan2_turn(std::int64_t y, std::int64_t x) {
  if (x == 0 && y == 0) return 0;
  std::int64_t angle = 0;
  if (x < 0) {  // turn half a turn first so that the steps start from the right half-plane
    x = -x;
    y = -y;
    angle = kTurn / 2;
  }
  // Keep the iterates clear of overflow: the gain grows them by about 1.65.
  while (x > (std::int64_t{1} << 60) || y > (std::int64_t{1} << 60) || y < -(std::int64_t{1} << 60)) {
    x >>= 1;
    y >>= 1;
  }
  for (int i = 0; i < 32; ++i) {
    const std::int64_t dx = y >> i;
    const std::int64_t dy = x >> i;
    if (y > 0) {
      x += dx;
      y -= dy;
      angle += kStepAngle[i];
    } else {
      x -= dx;
      y += dy;
      angle -= kStepAngle[i];
    }
  }
  if (angle > kTurn / 2) angle -= kTurn;
  if (angle <= -kTurn / 2) angle += kTurn;
  return angle;
}

std::uint64_t isqrt(std::uint64_t n) {
  // Bit by bit from the highest even power of two: exact for every 64-bit n.
  std::uint64_t root = 0;
  std::uint64_t bit = std::uint64_t{1} << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

std::int64_t div_round(std::int64_t num, std::int64_t den) {
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

std::int64_t mul_one(std::int64_t a, std::int64_t b) { return div_round(a * b, kOne); }

}  // namespace forge::mesh
