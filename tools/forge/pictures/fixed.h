// Integer arithmetic for the picture generator. Every picture is made from these and nothing of
// the C library's floating-point maths, so the bytes are the same on every compiler and machine.
// Conventions: "Q16" is a fraction with 65536 as one; angles are 65536 to the turn.
#pragma once

#include <cstdint>

namespace forge::pictures {

inline constexpr std::int32_t one = 65536;  // 1.0 in Q16

constexpr std::int32_t clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr std::int32_t clamp_unit(std::int32_t q16) { return clamp(q16, 0, one); }

// a + (b - a) * t, t in Q16.
constexpr std::int32_t lerp(std::int32_t a, std::int32_t b, std::int32_t t) {
  return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * t) >> 16);
}
constexpr std::int32_t mul_q16(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 16);
}
// 3t² − 2t³ of a Q16 t in 0..1: eases both ends of an interpolation.
constexpr std::int32_t smooth_q16(std::int32_t t) {
  const std::int64_t c = clamp_unit(t);
  return static_cast<std::int32_t>((c * c * (3 * one - 2 * c)) >> 32);
}
// 0 at or below edge0, 1 at or above edge1, eased in between (any units, edge0 < edge1).
constexpr std::int32_t smoothstep(std::int32_t edge0, std::int32_t edge1, std::int32_t v) {
  if (v <= edge0) return 0;
  if (v >= edge1) return one;
  return smooth_q16(static_cast<std::int32_t>((static_cast<std::int64_t>(v - edge0) << 16) / (edge1 - edge0)));
}
// Linear ramp 0..1 between two edges.
constexpr std::int32_t linearstep(std::int32_t edge0, std::int32_t edge1, std::int32_t v) {
  if (v <= edge0) return 0;
  if (v >= edge1) return one;
  return static_cast<std::int32_t>((static_cast<std::int64_t>(v - edge0) << 16) / (edge1 - edge0));
}

// ⌊√n⌋.
std::uint32_t isqrt(std::uint64_t n);
// Distance of (dx, dy) from the origin, same units.
std::int32_t length(std::int64_t dx, std::int64_t dy);

// sin and cos of an angle (65536 to the turn) in Q16.
std::int32_t sin_q16(std::uint32_t angle);
std::int32_t cos_q16(std::uint32_t angle);
// Angle of (x, y) in 65536 to the turn, counter-clockwise from +x (y growing downwards is the
// caller's business).
std::uint32_t atan2_turn(std::int64_t y, std::int64_t x);

}  // namespace forge::pictures
