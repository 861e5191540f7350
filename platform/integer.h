// Fixed-width arithmetic of the original program. Signed overflow is undefined in C++, so every
// value that may wrap is computed in unsigned arithmetic and converted back explicitly (C++20
// defines the narrowing conversion as modular and >> of a negative value as arithmetic).
#pragma once

#include <cstdint>

namespace platform {

// The low 16 bits of a value, read as signed.
constexpr std::int16_t wrap16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
// The low 16 bits, unsigned.
constexpr std::uint16_t low16(std::int64_t v) { return static_cast<std::uint16_t>(v); }
// The low 32 bits of a value, read as signed.
constexpr std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// 32-bit two's-complement sum, difference and product (wrapping as the 32-bit registers do).
constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t neg32(std::int32_t a) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)); }

// 16-bit two's-complement sum, difference and product.
constexpr std::int16_t add16(std::int32_t a, std::int32_t b) { return wrap16(static_cast<std::int64_t>(a) + b); }
constexpr std::int16_t sub16(std::int32_t a, std::int32_t b) { return wrap16(static_cast<std::int64_t>(a) - b); }
constexpr std::int16_t mul16(std::int32_t a, std::int32_t b) { return wrap16(static_cast<std::int64_t>(a) * b); }

// Arithmetic (flooring) right shift of a signed value.
constexpr std::int32_t sar32(std::int32_t v, int k) { return v >> k; }

// Angles: 1024 units to the turn; "mod 1024" of any value, negative ones included, is & 0x3FF.
constexpr std::uint16_t angle_mask(std::int64_t a) { return static_cast<std::uint16_t>(a & 0x3FF); }

// Little-endian loads and stores of file and table words.
constexpr std::uint16_t load_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
constexpr std::int16_t load_s16(const std::uint8_t* p) { return static_cast<std::int16_t>(load_u16(p)); }
constexpr std::uint32_t load_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr void store_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void store_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace platform
