#include "platform/archive/unpack_stream.h"

#include <algorithm>
#include <array>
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

namespace {

// The codes that follow a long copy's low byte, decoded from the next bits at once: a table
// lookup costs less than the branches of reading them one by one, which mispredict on every
// picture. Bits are taken lowest first, as the control words hold them.
struct DistanceCode {
  std::uint32_t base;  // the distance is base minus the low byte
  std::uint8_t bits;   // 2, 3, 5, 7 or 8
};
struct LengthCode {
  std::uint16_t length;  // 3..16, or 17 to which the byte after the codes is added
  std::uint8_t bits;     // 1..9
  bool byte_follows;
};

// Distance of a long copy from its high part: 1..512, 513..1024, ..., 4097..8192 as the code
// grows. The high part is worked in 8 bits: its sums wrap at 256, as the code is defined.
template <typename Bit>
constexpr std::uint32_t long_distance_base(Bit&& bit) {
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
  return (256 - high) * 256;
}

// Length of a long copy: 3..6 in unary, 7 or 8, 9..16 in three bits, 17..272 in a byte (0 here:
// the caller reads the byte).
template <typename Bit>
constexpr unsigned long_length_code(Bit&& bit) {
  for (unsigned length = 3; length <= 6; ++length)
    if (bit() == 1) return length;
  if (bit() == 1) return bit() == 1 ? 8 : 7;
  if (bit() == 1) return 0;
  unsigned value = 0;
  for (int i = 0; i < 3; ++i) value = (value << 1) | bit();
  return value + 9;
}

// Bits of a table index, lowest first, counting how many a code takes.
struct IndexBits {
  unsigned index;
  std::uint8_t taken = 0;
  constexpr unsigned operator()() { return (index >> taken++) & 1; }
};

constexpr std::array<DistanceCode, 256> make_distance_codes() {
  std::array<DistanceCode, 256> codes{};
  for (unsigned index = 0; index < codes.size(); ++index) {
    IndexBits bits{index};
    codes[index].base = long_distance_base(bits);
    codes[index].bits = bits.taken;
  }
  return codes;
}

constexpr std::array<LengthCode, 512> make_length_codes() {
  std::array<LengthCode, 512> codes{};
  for (unsigned index = 0; index < codes.size(); ++index) {
    IndexBits bits{index};
    const unsigned length = long_length_code(bits);
    codes[index] = {static_cast<std::uint16_t>(length == 0 ? 17 : length), bits.taken, length == 0};
  }
  return codes;
}

constexpr std::array<DistanceCode, 256> distance_codes = make_distance_codes();
constexpr std::array<LengthCode, 512> length_codes = make_length_codes();

// Copies `length` bytes from `distance` back to `to`, where the output has room for length + 16:
// whole chunks are moved, and the bytes past the copy are written again by what follows.
// Each chunk reads only bytes already in place, because a copy may overlap itself (distance 1
// repeats one byte).
inline void copy_match(std::uint8_t* to, std::uint32_t distance, std::uint32_t length) {
  const std::uint8_t* from = to - distance;
  if (distance >= 16) {
    for (std::uint32_t i = 0; i < length; i += 16) std::memcpy(to + i, from + i, 16);
    return;
  }
  std::uint32_t i = 0;
  if (distance < 8) {
    // The first eight bytes one by one; from there on every byte equals the one a whole number
    // of periods back, and the smallest such step of eight or more lets eight bytes go at once
    // (it reaches no further back than the period before the copy: step - 8 < distance).
    for (; i < 8; ++i) to[i] = from[i];
    from = to - (distance * ((8 + distance - 1) / distance));
  }
  for (; i < length; i += 8) std::memcpy(to + i, from + i, 8);
}

}  // namespace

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
  // asked for past the end makes the stream short. `word` holds the `left` bits not yet taken,
  // zeros above them.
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

  // Output: bounds first, then the bytes. Checked in this order, a stream that is wrong both ways
  // reports the copy from before the start.
  std::uint32_t produced = 0;
  auto copy = [&](std::uint32_t distance, std::uint32_t length) -> UnpackStatus {
    if (distance > produced) return UnpackStatus::copies_before_start;
    const std::uint32_t room = out_bytes - produced;
    if (length > room) return UnpackStatus::writes_past_end;
    std::uint8_t* to = out + produced;
    if (room - length >= 16) {
      copy_match(to, distance, length);
    } else {
      // Near the output's end: each byte may be one this copy has just written.
      const std::uint8_t* from = to - distance;
      for (std::uint32_t i = 0; i < length; ++i) to[i] = from[i];
    }
    produced += length;
    return UnpackStatus::ok;
  };

  take_word();
  for (;;) {
    // Every item takes at least one input byte, so a stream that never ends runs out here.
    if (ran_out) break;
    // A row of literals inside the current control word: their bytes lie side by side in the
    // input, so they go across in one copy. The word's last bit is left to the plain path,
    // because taking it reads the next word before that literal's byte.
    const unsigned row = std::min<unsigned>(static_cast<unsigned>(std::countr_one(word)), static_cast<unsigned>(left - 1));
    const std::size_t fits = std::min<std::size_t>({row, static_cast<std::size_t>(end - at), out_bytes - produced});
    if (fits != 0) {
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
    // A copy whose item and kind bits leave at least one bit in the word: its low byte comes
    // next in the input, and the word after it holds the rest of the code if this one runs out,
    // since no other byte can come between them. So the code is read from up to 17 bits at once
    // (the rest of this word, then the next), which covers the longest.
    if (left >= 3 && (word & 1) == 0 && end - at >= 4) {
      const unsigned low_byte = at[0];
      const unsigned next_word = at[1] | (at[2] << 8);
      const std::uint32_t ahead = (word >> 2) | (next_word << (left - 2));
      int code_bits = 0;  // after the item and kind bits
      std::uint32_t distance = 0;
      std::uint32_t length = 2;
      bool byte_follows = false;
      bool marker = false, end_code = false;
      if ((word & 2) == 0) {
        if ((ahead & 1) == 0) {
          if (low_byte == 0xFF) {
            code_bits = 2;
            marker = (ahead & 2) != 0;  // a marker with no output
            end_code = !marker;
          } else {
            code_bits = 1;
            distance = 256 - low_byte;
          }
        } else {
          // Three bits taken most significant first: the word holds them the other way round.
          const unsigned high = ((ahead >> 3) & 1) | ((ahead >> 1) & 2) | ((ahead << 1) & 4);
          code_bits = 4;
          distance = (9 - high) * 256 - low_byte;
        }
      } else {
        const DistanceCode d = distance_codes[ahead & 0xFF];
        const LengthCode l = length_codes[(ahead >> d.bits) & 0x1FF];
        code_bits = d.bits + l.bits;
        distance = d.base - low_byte;
        length = l.length;
        byte_follows = l.byte_follows;
      }
      const int taken = 2 + code_bits;
      // Taking the whole next word too would need the one after it: the plain path reads that.
      if (taken - left < 16) {
        at += 1;
        if (taken < left) {
          word >>= taken;
          left -= taken;
        } else {
          word = next_word >> (taken - left);
          left = 16 - (taken - left);
          at += 2;
          if (input.used(at) >= input_refill_mark) top_up();
        }
        if (byte_follows) length += *at++;  // in the buffer still, even once topped up
        if (ran_out) break;
        if (end_code) break;
        if (marker) continue;
        const UnpackStatus status = copy(distance, length);
        if (status != UnpackStatus::ok) return status;
        continue;
      }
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
    std::uint32_t distance = 0;
    std::uint32_t length = 2;
    if (long_copy == 0) {
      if (bit() == 0) {
        if (low_byte == 0xFF) {
          if (bit() == 1) continue;  // a marker with no output
          break;                     // the end code
        }
        distance = 256 - low_byte;
      } else {
        unsigned high = 0;
        for (int i = 0; i < 3; ++i) high = (high << 1) | bit();
        distance = (9 - high) * 256 - low_byte;
      }
    } else {
      distance = long_distance_base(bit) - low_byte;
      length = long_length_code(bit);
      if (length == 0) length = next_byte() + 17;
    }
    if (ran_out) break;
    const UnpackStatus status = copy(distance, length);
    if (status != UnpackStatus::ok) return status;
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
