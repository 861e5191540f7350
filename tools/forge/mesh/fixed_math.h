// Integer trigonometry and roots for the mesh generator. Everything here is exact integer
// arithmetic, so the meshes come out byte for byte the same on every compiler and machine.
#pragma once

#include <cstdint>

namespace forge::mesh {

// Angles are fractions of a turn: kTurn is one whole turn.
constexpr std::int64_t kTurn = std::int64_t{1} << 32;
// Sines, cosines and unit-vector components are 2.30 fixed point: kOne is 1.0.
constexpr std::int64_t kOne = std::int64_t{1} << 30;

struct SinCos {
  std::int64_t sin;  // 2.30
  std::int64_t cos;  // 2.30
};

// Sine and cosine of any angle (in kTurn units), within a few units of 2^-30.
SinCos sin_cos(std::int64_t angle);
// The angle of the vector (x, y), in (-kTurn / 2, kTurn / 2]; |x|, |y| below 2^60.
std::int64_t atan2_turn(std::int64_t y, std::int64_t x);
// Largest r with r * r <= n.
std::uint64_t isqrt(std::uint64_t n);
// num / den rounded to the nearest integer, halves away from zero; den > 0.
std::int64_t div_round(std::int64_t num, std::int64_t den);
// a * b / kOne, rounded: the product of two 2.30 values (or a value and a 2.30 factor).
std::int64_t mul_one(std::int64_t a, std::int64_t b);
// The angle of t turns given as a fraction num / den.
constexpr std::int64_t turns(std::int64_t num, std::int64_t den) { return num * kTurn / den; }

}  // namespace forge::mesh
