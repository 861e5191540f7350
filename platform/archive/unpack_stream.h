// The decompressor of packed files: a bit-stream of literals and copies from an 8 KB window,
// read from a file through a 32 KB input buffer and unpacked straight into the output block.
//
// Damaged streams are caught, never followed: a stream that would write past the output, copy
// from before its start, end short of the expected length or read past its own end stops with
// a status that says which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/archive/byte_file.h"

namespace platform::archive {

// The buffer is topped up once a control word has been taken with this many bytes of it used.
inline constexpr std::size_t input_refill_mark = 32768;
// The refill test comes only after a control word, so a word taken with 32767 bytes used lets 16
// data bytes and the next word reach index 32784: 16 bytes of room past the mark are one short.
// Every read is checked besides, so no stream can reach past the buffer.
inline constexpr std::size_t input_buffer_bytes = input_refill_mark + 18;

enum class UnpackStatus {
  ok,
  read_failed,         // the file could not be read
  input_ends_early,    // the stream runs past its own length
  writes_past_end,     // more output than the unpacked length
  ends_short,          // the end code comes before the unpacked length is reached
  copies_before_start, // a copy distance reaches before the first output byte
};

// A short phrase for messages: "its stream ends short of the file's length".
std::string_view describe(UnpackStatus status);

// The stream bytes of one packed file: `stream_bytes` bytes of `file` from `offset`, read in
// pieces through a caller's buffer of at least input_buffer_bytes. The decoder keeps its own
// cursor into the buffer and hands it back whenever the buffer is topped up.
class StreamInput {
 public:
  StreamInput(ByteFile& file, std::uint64_t offset, std::uint32_t stream_bytes, std::uint8_t* buffer,
              std::size_t buffer_bytes);

  const std::uint8_t* cursor() const { return buffer_ + next_; }
  const std::uint8_t* limit() const { return buffer_ + filled_; }
  std::size_t used(const std::uint8_t* at) const { return static_cast<std::size_t>(at - buffer_); }
  // Every stream byte is in the buffer or behind the cursor already.
  bool all_read() const { return unread_ == 0; }
  // Takes the cursor back, moves the unused rest to the front and fills up behind it; false
  // (with the status set) when the file cannot be read.
  bool top_up(const std::uint8_t* at);
  void fail(UnpackStatus status) {
    if (!failed()) status_ = status;
  }
  bool failed() const { return status_ != UnpackStatus::ok; }
  UnpackStatus status() const { return status_; }
  // Reads whatever the decoder left of the stream and returns the CRC-16/ARC of all its bytes.
  std::uint16_t finish_crc();

 private:
  ByteFile& file_;
  std::uint64_t file_offset_;  // of the next byte not yet in the buffer
  std::uint32_t unread_;       // stream bytes not yet in the buffer
  std::uint8_t* buffer_;
  std::size_t capacity_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint16_t crc_ = 0;
  UnpackStatus status_ = UnpackStatus::ok;
};

// Unpacks the stream into out[0, out_bytes). On any status but ok the output is partial.
UnpackStatus unpack_stream(StreamInput& input, std::uint8_t* out, std::uint32_t out_bytes);

// The same for a stream held in memory, with its own input buffer.
UnpackStatus unpack_buffer(const std::uint8_t* stream, std::size_t stream_bytes, std::uint8_t* out,
                           std::uint32_t out_bytes);

}  // namespace platform::archive
