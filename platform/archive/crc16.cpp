#include "platform/archive/crc16.h"

#include <array>

namespace platform::archive {

namespace {

// slice[0] is the byte-at-a-time table; slice[k][b] is what byte b contributes when k more
// bytes follow it, so eight bytes fold into the CRC with eight independent lookups.
using Slices = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Slices make_slices() {
  Slices slice{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
    slice[0][byte] = static_cast<std::uint16_t>(crc);
  }
  for (std::size_t k = 1; k < slice.size(); ++k)
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t before = slice[k - 1][byte];
      slice[k][byte] = static_cast<std::uint16_t>((before >> 8) ^ slice[0][before & 0xFF]);
    }
  return slice;
}

constexpr Slices slices = make_slices();

}  // namespace

std::uint16_t crc16_arc_bytewise(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc) {
  for (std::size_t i = 0; i < count; ++i)
    crc = static_cast<std::uint16_t>((crc >> 8) ^ slices[0][(crc ^ bytes[i]) & 0xFF]);
  return crc;
}

std::uint16_t crc16_arc(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc) {
  const auto& s = slices;
  for (; count >= 8; bytes += 8, count -= 8) {
    // The CRC so far folds into the first two bytes; the other six enter as they are.
    const unsigned first = (bytes[0] ^ crc) & 0xFF, second = bytes[1] ^ (crc >> 8);
    crc = static_cast<std::uint16_t>(s[7][first] ^ s[6][second] ^ s[5][bytes[2]] ^ s[4][bytes[3]] ^ s[3][bytes[4]] ^
                                     s[2][bytes[5]] ^ s[1][bytes[6]] ^ s[0][bytes[7]]);
  }
  return crc16_arc_bytewise(bytes, count, crc);
}

}  // namespace platform::archive
