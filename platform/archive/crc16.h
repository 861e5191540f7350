// CRC-16/ARC: polynomial 0x8005 taken bit-reversed (0xA001), start value 0, no final exclusive-or.
// It guards every packed stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::archive {

// Continues `crc` over the bytes; start a new stream with crc = 0.
std::uint16_t crc16_arc(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc = 0);

}  // namespace platform::archive
