// Any bytes as a packed stream, with the expected length taken from the first three bytes; and
// short inputs packed and unpacked again, which must give them back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/archive/pack_stream.h"
#include "platform/archive/unpack_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::archive;
  if (size >= 3) {
    // Up to 256 KB of output keeps each run quick while every length code stays reachable.
    const std::uint32_t expected = (data[0] | (data[1] << 8) | (data[2] << 16)) & 0x3FFFF;
    std::vector<std::uint8_t> out(expected);
    const UnpackStatus whole = unpack_buffer(data + 3, size - 3, out.data(), expected);
    // Through a tiny input buffer the stream is topped up every few bytes: same result.
    MemoryFile file(data + 3, size - 3);
    std::uint8_t buffer[7];
    StreamInput input(file, 0, static_cast<std::uint32_t>(size - 3), buffer, sizeof buffer);
    std::vector<std::uint8_t> again(expected);
    if (unpack_stream(input, again.data(), expected) != whole) std::abort();
    if (whole == UnpackStatus::ok && again != out) std::abort();
  }
  if (size <= 8192) {
    const std::vector<std::uint8_t> stream = pack_stream(data, size);
    std::vector<std::uint8_t> back(size);
    if (unpack_buffer(stream.data(), stream.size(), back.data(), static_cast<std::uint32_t>(size)) != UnpackStatus::ok)
      std::abort();
    if (!std::equal(back.begin(), back.end(), data)) std::abort();
  }
  return 0;
}
