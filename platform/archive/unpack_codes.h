// The codes of the unpacker's bit-stream, as functions that read them bit by bit (the plain
// decoder's) and as the tables built from those functions that the fast loop looks them up in.
// Bits are taken lowest first, as the control words hold them.
#pragma once

#include <array>
#include <cstdint>

namespace platform::archive::unpack_codes {

// A copy's codes after its low byte, decoded from the next bits at once: a table lookup costs
// less than the branches of reading them one by one, which mispredict on every picture.
struct DistanceCode {
  std::uint32_t base;       // the distance is base minus the low byte
  std::uint16_t lengths;    // where its length codes start in length_codes: a pair's take no bits
  std::uint8_t bits;        // with the kind bit: 2 or 5 for a pair, 3, 4, 6, 8 or 9 for a long copy
  bool may_be_marker;       // a pair of distance 256 minus 0xFF: the low byte 0xFF makes it a marker
};
struct LengthCode {
  std::uint16_t length;  // 2 for a pair; 3..16, or 17 to which the byte after the codes is added
  std::uint8_t bits;     // 0 for a pair, 1..9
  std::uint8_t byte_follows;  // 0 or 1
};

// Distance of a long copy from its high part: 1..512, 513..1024, ..., 4097..8192 as the code
// grows. The high part is worked in 8 bits: its sums wrap at 256, as the code is defined.
template <typename Bit>
constexpr std::uint32_t long_distance_base(Bit&& bit) {
  unsigned high = 0xFE + bit();
  if (bit() == 0) {
    unsigned step = 2;
    for (int i = 0; i < 3; ++i) {
      if (bit() == 1) break;
      high = (2 * high + bit()) & 0xFF;
      step *= 2;
    }
    high = (high - step) & 0xFF;
  }
  return (256 - high) * 256;
}

// Length of a long copy: 3..6 in unary, 7 or 8, 9..16 in three bits, 17..272 in a byte (0 here:
// the caller reads the byte).
template <typename Bit>
constexpr unsigned long_length_code(Bit&& bit) {
  for (unsigned length = 3; length <= 6; ++length)
    if (bit() == 1) return length;
  if (bit() == 1) return bit() == 1 ? 8 : 7;
  if (bit() == 1) return 0;
  unsigned value = 0;
  for (int i = 0; i < 3; ++i) value = (value << 1) | bit();
  return value + 9;
}

// Bits of a table index, lowest first, counting how many a code takes.
struct IndexBits {
  unsigned index;
  std::uint8_t taken = 0;
  constexpr unsigned operator()() { return (index >> taken++) & 1; }
};

// Indexed by the kind bit and the eight bits after the low byte.
constexpr std::array<DistanceCode, 512> make_distance_codes() {
  std::array<DistanceCode, 512> codes{};
  for (unsigned index = 0; index < codes.size(); ++index) {
    IndexBits bits{index};
    DistanceCode& code = codes[index];
    if (bits() == 1) {
      code.base = long_distance_base(bits);
      code.lengths = 512;
    } else if (bits() == 0) {
      code.base = 256;
      code.may_be_marker = true;
    } else {
      unsigned high = 0;
      for (int i = 0; i < 3; ++i) high = (high << 1) | bits();
      code.base = (9 - high) * 256;
    }
    code.bits = bits.taken;
  }
  return codes;
}

// A pair's 512 entries (all alike, so that looking one up needs no test of the kind), then a
// long copy's, indexed by the nine bits after its distance code.
constexpr std::array<LengthCode, 1024> make_length_codes() {
  std::array<LengthCode, 1024> codes{};
  for (unsigned index = 0; index < 512; ++index) {
    codes[index] = {2, 0, 0};
    IndexBits bits{index};
    const unsigned length = long_length_code(bits);
    codes[512 + index] = {static_cast<std::uint16_t>(length == 0 ? 17 : length), bits.taken, length == 0};
  }
  return codes;
}

inline constexpr std::array<DistanceCode, 512> distance_codes = make_distance_codes();
inline constexpr std::array<LengthCode, 1024> length_codes = make_length_codes();

// Both codes of a copy in one lookup, for the codes of at most twelve bits from the kind bit
// (nearly all of a picture's): the second lookup, which waits on the first, is then left out.
// Four bytes an entry, so that the table takes 16 KB and each field is one load.
struct CopyCode {
  std::uint8_t bits;    // with the item bit: 3 to 19; 0 for a code longer than the table's index
  std::uint8_t length;  // 17: the byte after the codes is added
  std::uint8_t flags;   // byte_follows, and may_be_marker (a pair whose low byte 0xFF is a marker)
  std::uint8_t high;    // the distance is (high + 1) * 256 minus the low byte
  static constexpr std::uint8_t byte_follows = 1, may_be_marker = 2;
  static constexpr CopyCode of(DistanceCode d, LengthCode l) {
    return {static_cast<std::uint8_t>(1 + d.bits + l.bits), static_cast<std::uint8_t>(l.length),
            static_cast<std::uint8_t>(l.byte_follows * byte_follows + (d.may_be_marker ? may_be_marker : 0)),
            static_cast<std::uint8_t>((d.base >> 8) - 1)};
  }
};
inline constexpr unsigned copy_code_bits = 12;

constexpr std::array<CopyCode, 1u << copy_code_bits> make_copy_codes() {
  std::array<CopyCode, 1u << copy_code_bits> codes{};
  for (unsigned index = 0; index < codes.size(); ++index) {
    const DistanceCode d = distance_codes[index & 0x1FF];
    const LengthCode l = length_codes[d.lengths + ((index >> d.bits) & 0x1FF)];
    if (d.bits + l.bits <= copy_code_bits) codes[index] = CopyCode::of(d, l);
  }
  return codes;
}

inline constexpr std::array<CopyCode, 1u << copy_code_bits> copy_codes = make_copy_codes();

}  // namespace platform::archive::unpack_codes
