// The engine's fixed-point and fixed-width helpers. Corner coordinates are signed 16-bit, edge
// positions and interpolated values signed 16.16 in 32 bits, and products wrap the way the 32-bit
// registers did; the wrapping itself lives in platform/integer.h.
#pragma once

#include <cstdint>

#include "platform/integer.h"

namespace engine {

using platform::add16;
using platform::add32;
using platform::mul32;
using platform::neg32;
using platform::sub16;
using platform::sub32;
using platform::wrap16;
using platform::wrap32;

// A whole number (a signed 16-bit difference, usually) placed in the upper half of a 16.16 value.
constexpr std::int32_t to_fixed(std::int32_t whole) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole) << 16);
}

// Signed division truncating toward zero. The one quotient that does not fit, -2^31 / -1, wraps to
// -2^31 instead of faulting; only corners more than 32767 apart reach it. The divisor is never 0.
constexpr std::int32_t div32(std::int32_t a, std::int32_t b) {
  if (b == -1) return neg32(a);
  return a / b;
}

// Division where a zero divisor would come from degenerate data (a zero normal): the quotient is 0.
constexpr std::int32_t div32_or_zero(std::int32_t a, std::int32_t b) { return b == 0 ? 0 : div32(a, b); }

}  // namespace engine
