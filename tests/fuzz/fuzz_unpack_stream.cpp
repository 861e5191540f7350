// Any bytes as a packed file: the header's unpacked length (capped, so that each run stays quick)
// and the bytes after the header as the stream. Unpacked whole and through a tiny input buffer
// that is topped up every few bytes, the stream must give the same status and bytes, and the
// buffer's running CRC must be that of every stream byte. The tiny buffer never holds the bytes
// ahead that the decoder's fast loop wants, so every item of that run is read bit by bit: the two
// runs compare the fast loop with the plain decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/archive/byte_file.h"
#include "platform/archive/crc16.h"
#include "platform/archive/packed_file.h"
#include "platform/archive/unpack_stream.h"

namespace {

// Every copy code reaches at most 8 KB back, so 16 KB of output exercises all of them; a length
// beyond the cap only lets the stream run into its end.
constexpr std::uint32_t output_cap = 1u << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::archive;
  if (size < packed_header_bytes) return 0;
  const std::uint32_t expected = std::min(read_packed_header(data).unpacked_bytes, output_cap);
  const std::uint8_t* stream = data + packed_header_bytes;
  const std::size_t stream_bytes = size - packed_header_bytes;

  // Exact sizes, so that the sanitizer sees a write one byte past the output.
  std::vector<std::uint8_t> out(expected);
  const UnpackStatus whole = unpack_buffer(stream, stream_bytes, out.data(), expected);

  MemoryFile file(stream, stream_bytes);
  std::uint8_t buffer[7];
  StreamInput input(file, 0, static_cast<std::uint32_t>(stream_bytes), buffer, sizeof buffer);
  std::vector<std::uint8_t> again(expected);
  if (unpack_stream(input, again.data(), expected) != whole) std::abort();
  if (whole != UnpackStatus::ok) return 0;
  if (again != out) std::abort();
  if (input.finish_crc() != crc16_arc(stream, stream_bytes)) std::abort();
  return 0;
}
