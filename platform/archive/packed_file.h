// PackedFile: the 17-byte header in front of every compressed bit-stream, in the archive
// ("EOS") and in packed files on disk ("dlz").
//
//   0  6 bytes  B4 4C CD 21 9D 89 (fixed, not checked)
//   6  3 bytes  signature
//   9  u8       stream length, bits 16..23
//  10  u16      stream length, bits 0..15 (bytes after the header)
//  12  u16      CRC-16/ARC of the stream bytes
//  14  u8       unpacked length bits 16..21, in bits 2..7 (bits 0 and 1 are 0)
//  15  u16      unpacked length, bits 0..15
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::archive {

inline constexpr std::uint32_t packed_header_bytes = 17;
// The unpacked length has 22 bits, the stream length 24.
inline constexpr std::uint32_t max_unpacked_bytes = (1u << 22) - 1;
inline constexpr std::uint32_t max_stream_bytes = (1u << 24) - 1;

inline constexpr std::string_view archive_signature = "EOS";
inline constexpr std::string_view disk_signature = "dlz";

struct PackedFile {
  std::array<char, 3> signature{};
  std::uint32_t stream_bytes = 0;
  std::uint16_t stream_crc = 0;
  std::uint32_t unpacked_bytes = 0;
  // The fixed bytes are in place and bits 0 and 1 of byte 14 are clear. Loading from the disk
  // ignores them; archive members, which only our builder writes, must have them.
  bool fixed_parts_intact = true;

  bool signature_is(std::string_view expected) const {
    return std::string_view(signature.data(), signature.size()) == expected;
  }
};

PackedFile read_packed_header(const std::uint8_t* header);
// Lengths beyond their fields are the caller's fault; the packer refuses them before this.
std::array<std::uint8_t, packed_header_bytes> write_packed_header(const PackedFile& file);

}  // namespace platform::archive
