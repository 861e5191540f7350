// The packer: turns a file into the bit-stream unpack_stream reads, and into a whole PackedFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::archive {

enum class ParseMode {
  optimal,  // the fewest bits over the whole file for the copies the search finds
  greedy,   // the longest copy at each position: kept as the yardstick for the optimal parse
};

struct PackOptions {
  ParseMode parse = ParseMode::optimal;
  std::uint32_t chain_limit = 1024;  // earlier positions tried per search
};

std::vector<std::uint8_t> pack_stream(const std::uint8_t* data, std::size_t bytes, const PackOptions& options = {});

// Header and stream, with the CRC and both lengths; false (and nothing written) when the file is
// too long for the format (4 MB unpacked, 16 MB packed).
bool pack_file(const std::uint8_t* data, std::size_t bytes, std::string_view signature, std::vector<std::uint8_t>& out,
               const PackOptions& options = {});

}  // namespace platform::archive
