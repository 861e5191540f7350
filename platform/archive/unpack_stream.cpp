#include "platform/archive/unpack_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/archive/crc16.h"

namespace platform::archive {

std::string_view describe(UnpackStatus status) {
  switch (status) {
    case UnpackStatus::ok: return "it is intact";
    case UnpackStatus::read_failed: return "it cannot be read";
    case UnpackStatus::input_ends_early: return "its packed stream is cut short";
    case UnpackStatus::writes_past_end: return "its packed stream runs past the file's length";
    case UnpackStatus::ends_short: return "its packed stream ends short of the file's length";
    case UnpackStatus::copies_before_start: return "its packed stream copies from before the file's start";
  }
  return "its packed stream is damaged";
}

StreamInput::StreamInput(ByteFile& file, std::uint64_t offset, std::uint32_t stream_bytes, std::uint8_t* buffer,
                         std::size_t buffer_bytes)
    : file_(file), file_offset_(offset), unread_(stream_bytes), buffer_(buffer), capacity_(buffer_bytes) {
  top_up();
}

bool StreamInput::top_up() {
  if (failed()) return false;
  const std::size_t kept = filled_ - next_;
  std::memmove(buffer_, buffer_ + next_, kept);
  next_ = 0;
  filled_ = kept;
  const std::size_t wanted = std::min<std::size_t>(capacity_ - kept, unread_);
  if (wanted != 0) {
    if (!file_.read_at(file_offset_, buffer_ + kept, wanted)) {
      status_ = UnpackStatus::read_failed;
      return false;
    }
    crc_ = crc16_arc(buffer_ + kept, wanted, crc_);
    file_offset_ += wanted;
    unread_ -= static_cast<std::uint32_t>(wanted);
    filled_ += wanted;
  }
  if (next_ == filled_) {
    status_ = UnpackStatus::input_ends_early;
    return false;
  }
  return true;
}

std::uint16_t StreamInput::finish_crc() {
  while (unread_ != 0 && !failed()) {
    next_ = filled_;
    top_up();
  }
  return crc_;
}

namespace {

// The control bits: 16-bit words, lowest bit first. The next word is taken as soon as the last
// bit of the current one has been, before any data byte that follows.
class ControlBits {
 public:
  explicit ControlBits(StreamInput& input) : input_(input) { take_word(); }

  unsigned take() {
    if (word_missing_) input_.mark_cut_short();
    const unsigned bit = word_ & 1;
    word_ >>= 1;
    if (--left_ == 0) take_word();
    return bit;
  }
  // `count` bits, the first taken the most significant.
  unsigned take_msb_first(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | take();
    return value;
  }

 private:
  void take_word() {
    // A stream may stop right after the bit that ends it; only a bit actually taken from the
    // missing word makes it a stream cut short.
    if (input_.exhausted()) {
      word_missing_ = true;
      left_ = 16;
      return;
    }
    word_ = input_.next_byte();
    word_ |= static_cast<unsigned>(input_.next_byte()) << 8;
    left_ = 16;
    input_.control_word_taken();
  }

  StreamInput& input_;
  unsigned word_ = 0;
  int left_ = 0;
  bool word_missing_ = false;
};

// Distance of a long copy from its high part: 1..512, 513..1024, ..., 4097..8192 as the code
// grows. The high part is kept in 8 bits as the decoder of the format always has.
unsigned long_distance(ControlBits& bits, unsigned low_byte) {
  unsigned high = 0xFE + bits.take();
  if (bits.take() == 0) {
    unsigned step = 2;
    for (int i = 0; i < 3; ++i) {
      if (bits.take() == 1) break;
      high = (2 * high + bits.take()) & 0xFF;
      step *= 2;
    }
    high = (high - step) & 0xFF;
  }
  return (256 - high) * 256 - low_byte;
}

// Length of a long copy: 3..6 in unary, 7 or 8, 9..16 in three bits, 17..272 in a byte.
unsigned long_length(ControlBits& bits, StreamInput& input) {
  unsigned length = 2;
  for (int i = 0; i < 4; ++i) {
    ++length;
    if (bits.take() == 1) return length;
  }
  if (bits.take() == 1) return bits.take() == 1 ? 8 : 7;
  if (bits.take() == 1) return input.next_byte() + 17u;
  return bits.take_msb_first(3) + 9;
}

}  // namespace

UnpackStatus unpack_stream(StreamInput& input, std::uint8_t* out, std::uint32_t out_bytes) {
  ControlBits bits(input);
  std::uint32_t produced = 0;
  for (;;) {
    // Every item takes at least one input byte, so a stream that never ends runs out here.
    if (input.failed()) return input.status();
    if (bits.take() == 1) {
      const std::uint8_t literal = input.next_byte();
      if (input.failed()) return input.status();
      if (produced == out_bytes) return UnpackStatus::writes_past_end;
      out[produced++] = literal;
      continue;
    }
    const unsigned long_copy = bits.take();
    const unsigned low_byte = input.next_byte();
    unsigned distance = 0;
    unsigned length = 2;
    if (long_copy == 0) {
      if (bits.take() == 0) {
        if (low_byte == 0xFF) {
          if (bits.take() == 1) continue;  // a marker with no output
          break;                           // the end code
        }
        distance = 256 - low_byte;
      } else {
        distance = (9 - bits.take_msb_first(3)) * 256 - low_byte;
      }
    } else {
      distance = long_distance(bits, low_byte);
      length = long_length(bits, input);
    }
    if (input.failed()) return input.status();
    if (distance > produced) return UnpackStatus::copies_before_start;
    if (length > out_bytes - produced) return UnpackStatus::writes_past_end;
    std::uint8_t* to = out + produced;
    const std::uint8_t* from = to - distance;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      // Overlapping: each byte may be one this copy has just written.
      for (unsigned i = 0; i < length; ++i) to[i] = from[i];
    }
    produced += length;
  }
  if (input.failed()) return input.status();
  return produced == out_bytes ? UnpackStatus::ok : UnpackStatus::ends_short;
}

UnpackStatus unpack_buffer(const std::uint8_t* stream, std::size_t stream_bytes, std::uint8_t* out,
                           std::uint32_t out_bytes) {
  if (stream_bytes > std::numeric_limits<std::uint32_t>::max()) return UnpackStatus::input_ends_early;
  MemoryFile file(stream, stream_bytes);
  std::vector<std::uint8_t> buffer(input_buffer_bytes);
  StreamInput input(file, 0, static_cast<std::uint32_t>(stream_bytes), buffer.data(), buffer.size());
  return unpack_stream(input, out, out_bytes);
}

}  // namespace platform::archive
