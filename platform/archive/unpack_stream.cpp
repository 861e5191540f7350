#include "platform/archive/unpack_stream.h"

#include <algorithm>
#include <bit>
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
  top_up(buffer_);
}

bool StreamInput::top_up(const std::uint8_t* at) {
  if (failed()) return false;
  next_ = used(at);
  const std::size_t kept = filled_ - next_;
  std::memmove(buffer_, buffer_ + next_, kept);
  next_ = 0;
  filled_ = kept;
  const std::size_t wanted = std::min<std::size_t>(capacity_ - kept, unread_);
  if (wanted == 0) return true;
  if (!file_.read_at(file_offset_, buffer_ + kept, wanted)) {
    fail(UnpackStatus::read_failed);
    return false;
  }
  crc_ = crc16_arc(buffer_ + kept, wanted, crc_);
  file_offset_ += wanted;
  unread_ -= static_cast<std::uint32_t>(wanted);
  filled_ += wanted;
  return true;
}

std::uint16_t StreamInput::finish_crc() {
  while (unread_ != 0 && top_up(limit())) {
  }
  return crc_;
}

// The cursors and the control word live in locals, not behind pointers: every byte stored to
// the output may alias anything a pointer reaches and would force them back to memory.
UnpackStatus unpack_stream(StreamInput& input, std::uint8_t* out, std::uint32_t out_bytes) {
  const std::uint8_t* at = input.cursor();
  const std::uint8_t* end = input.limit();
  bool ran_out = false;  // a byte was asked for past the end, or the file could not be read

  auto top_up = [&] {
    if (!input.top_up(at)) ran_out = true;
    at = input.cursor();
    end = input.limit();
  };
  auto next_byte = [&]() -> unsigned {
    if (at == end) {
      top_up();
      if (at == end) {
        ran_out = true;
        return 0;
      }
    }
    return *at++;
  };

  // Control bits: 16-bit words, lowest bit first. The next word is taken as soon as the last bit
  // of the current one has been, before any data byte that follows; a stream may stop right after
  // the bit that ends it, so a word missing at the very end reads as zero bits, and only a byte
  // asked for past the end makes the stream short.
  unsigned word = 0;
  int left = 0;
  // Taken once in sixteen bits, and out of line, so that `bit` stays small enough to be inlined
  // wherever a code reads one: called, it would cost more than the rest of the decoding.
  auto take_word = [&]() __attribute__((noinline)) {
    left = 16;
    if (at == end && input.all_read()) {
      word = 0;
      return;
    }
    word = next_byte();
    word |= next_byte() << 8;
    if (input.used(at) >= input_refill_mark) top_up();
  };
  auto bit = [&]() __attribute__((always_inline)) -> unsigned {
    const unsigned value = word & 1;
    word >>= 1;
    if (--left == 0) take_word();
    return value;
  };
  auto bits_msb_first = [&](int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | bit();
    return value;
  };

  // Distance of a long copy from its high part: 1..512, 513..1024, ..., 4097..8192 as the code
  // grows. The high part is worked in 8 bits: its sums wrap at 256, as the code is defined.
  auto long_distance = [&](unsigned low_byte) {
    unsigned high = 0xFE + bit();
    if (bit() == 0) {
      unsigned step = 2;
      for (int i = 0; i < 3; ++i) {
        if (bit() == 1) break;
        high = (2 * high + bit()) & 0xFF;
        step *= 2;
      }
      high = (high - step) & 0xFF;
    }
    return (256 - high) * 256 - low_byte;
  };
  // Length of a long copy: 3..6 in unary, 7 or 8, 9..16 in three bits, 17..272 in a byte.
  auto long_length = [&]() -> unsigned {
    for (unsigned length = 3; length <= 6; ++length)
      if (bit() == 1) return length;
    if (bit() == 1) return bit() == 1 ? 8 : 7;
    if (bit() == 1) return next_byte() + 17;
    return bits_msb_first(3) + 9;
  };

  take_word();
  std::uint32_t produced = 0;
  for (;;) {
    // Every item takes at least one input byte, so a stream that never ends runs out here.
    if (ran_out) break;
    // A row of literals inside the current control word: their bytes lie side by side in the
    // input, so they go across in one copy. The word's last bit is left to the plain path,
    // because taking it reads the next word before that literal's byte.
    const unsigned row = std::min<unsigned>(static_cast<unsigned>(std::countr_one(word)), static_cast<unsigned>(left - 1));
    const std::size_t fits = std::min<std::size_t>({row, static_cast<std::size_t>(end - at), out_bytes - produced});
    if (row > 1 && fits != 0) {
      // At most 15 bytes: one fixed-size move where both sides have room for 16 is cheaper than
      // a call to copy the exact count (the bytes past `fits` are written again later).
      if (end - at >= 16 && out_bytes - produced >= 16)
        std::memcpy(out + produced, at, 16);
      else
        std::memcpy(out + produced, at, fits);
      at += fits;
      produced += static_cast<std::uint32_t>(fits);
      word >>= fits;
      left -= static_cast<int>(fits);
    }
    // A short copy's code is at most six bits: while the word holds more than that, no new word
    // can come between its bits and its byte, so it is read from the word at once.
    if (left > 6 && (word & 3) == 0 && at != end) {
      const unsigned code = word;
      const unsigned low_byte = *at++;
      unsigned distance = 0;
      if ((code & 4) == 0) {
        if (low_byte == 0xFF) {
          word >>= 4;
          left -= 4;
          if ((code & 8) != 0) continue;  // a marker with no output
          break;                          // the end code
        }
        word >>= 3;
        left -= 3;
        distance = 256 - low_byte;
      } else {
        // Three bits taken most significant first: the word holds them the other way round.
        const unsigned high = ((code >> 5) & 1) | ((code >> 3) & 2) | ((code >> 1) & 4);
        word >>= 6;
        left -= 6;
        distance = (9 - high) * 256 - low_byte;
      }
      if (distance > produced) return UnpackStatus::copies_before_start;
      if (out_bytes - produced < 2) return UnpackStatus::writes_past_end;
      out[produced] = out[produced - distance];
      out[produced + 1] = out[produced + 1 - distance];
      produced += 2;
      continue;
    }
    if (bit() == 1) {
      const unsigned literal = next_byte();
      if (ran_out) break;
      if (produced == out_bytes) return UnpackStatus::writes_past_end;
      out[produced++] = static_cast<std::uint8_t>(literal);
      continue;
    }
    const unsigned long_copy = bit();
    const unsigned low_byte = next_byte();
    unsigned distance = 0;
    unsigned length = 2;
    if (long_copy == 0) {
      if (bit() == 0) {
        if (low_byte == 0xFF) {
          if (bit() == 1) continue;  // a marker with no output
          break;                     // the end code
        }
        distance = 256 - low_byte;
      } else {
        distance = (9 - bits_msb_first(3)) * 256 - low_byte;
      }
    } else {
      distance = long_distance(low_byte);
      length = long_length();
    }
    if (ran_out) break;
    if (distance > produced) return UnpackStatus::copies_before_start;
    if (length > out_bytes - produced) return UnpackStatus::writes_past_end;
    std::uint8_t* to = out + produced;
    const std::uint8_t* from = to - distance;
    if (distance >= 8 && out_bytes - produced >= length + 8) {
      // Eight bytes at a time, never reading a byte this copy has still to write; the last
      // chunk may spill past the copy, into room the output still has.
      for (unsigned i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
    } else {
      // Short or overlapping: each byte may be one this copy has just written.
      for (unsigned i = 0; i < length; ++i) to[i] = from[i];
    }
    produced += length;
  }
  input.top_up(at);  // hands the cursor back for the CRC of the rest
  if (ran_out) input.fail(UnpackStatus::input_ends_early);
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
