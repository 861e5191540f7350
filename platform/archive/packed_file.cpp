/*
 * Converts between the 17 header bytes and a PackedFile. Reading rejects nothing: it only records
 * whether the fixed parts are intact, and leaves the decision to the caller.
 */
#include "platform/archive/packed_file.h"

#include <algorithm>

#include "platform/integer.h"

namespace platform::archive {

namespace {

constexpr std::array<std::uint8_t, 6> fixed_bytes = {0xB4, 0x4C, 0xCD, 0x21, 0x9D, 0x89};

}  // namespace

PackedFile read_packed_header(const std::uint8_t* header) {
  PackedFile file;
  for (int i = 0; i < 3; ++i) file.signature[i] = static_cast<char>(header[6 + i]);
  file.stream_bytes = (static_cast<std::uint32_t>(header[9]) << 16) | load_u16(header + 10);
  file.stream_crc = load_u16(header + 12);
  // The low two bits of byte 14 are dropped here and tested in the next statement: 0x0C gives 3,
  // so the length is 3 * 65536 plus the word.
  file.unpacked_bytes = (static_cast<std::uint32_t>(header[14] >> 2) << 16) | load_u16(header + 15);
  file.fixed_parts_intact = std::equal(fixed_bytes.begin(), fixed_bytes.end(), header) && (header[14] & 3) == 0;
  return file;
}

std::array<std::uint8_t, packed_header_bytes> write_packed_header(const PackedFile& file) {
  std::array<std::uint8_t, packed_header_bytes> header{};
  for (int i = 0; i < 6; ++i) header[i] = fixed_bytes[i];
  for (int i = 0; i < 3; ++i) header[6 + i] = static_cast<std::uint8_t>(file.signature[i]);
  header[9] = static_cast<std::uint8_t>(file.stream_bytes >> 16);
  store_u16(header.data() + 10, low16(file.stream_bytes));
  store_u16(header.data() + 12, file.stream_crc);
  // A length of 200000 (0x30D40) stores 0x0C here and 0x0D40 in the word. The cast cuts off bits
  // above the field, so 4194304 would be written as 0.
  header[14] = static_cast<std::uint8_t>((file.unpacked_bytes >> 16) << 2);
  store_u16(header.data() + 15, low16(file.unpacked_bytes));
  return header;
}

}  // namespace platform::archive
