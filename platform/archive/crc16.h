// CRC-16/ARC: polynomial 0x8005 taken bit-reversed (0xA001), start value 0, no final exclusive-or.
// It guards every packed stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::archive {

// Continues `crc` over the bytes; start a new stream with crc = 0.
// Eight bytes at a time through sliced tables.
std::uint16_t crc16_arc(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc = 0);
// The same CRC one byte at a time: the plain form the sliced one is checked against.
std::uint16_t crc16_arc_bytewise(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc = 0);

}  // namespace platform::archive
