#include "platform/archive/unpack_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/archive/crc16.h"
#include "platform/archive/unpack_codes.h"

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

using namespace unpack_codes;

// Copies `length` bytes from `distance` back to `to`, where the output has room for length + 16:
// whole chunks are moved, and the bytes past the copy are written again by what follows.
// Each chunk reads only bytes already in place, because a copy may overlap itself (distance 1
// repeats one byte).
inline void copy_match(std::uint8_t* to, std::uint32_t distance, std::uint32_t length) {
  const std::uint8_t* from = to - distance;
  if (length <= distance && length <= 16) {
    // Nearly every copy: 16 bytes or fewer, none of them one the copy writes itself, so one
    // read of 16 bytes and one write, whatever the distance; no test of the distance's size,
    // which mispredicts on pictures.
    std::uint8_t chunk[16];
    std::memcpy(chunk, from, 16);
    std::memcpy(to, chunk, 16);
    return;
  }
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

// Output: bounds first, then the bytes. Checked in this order, a stream that is wrong both ways
// reports the copy from before the start.
inline UnpackStatus copy_within(std::uint8_t* out, std::uint32_t out_bytes, std::uint32_t& produced,
                                std::uint32_t distance, std::uint32_t length) {
  const std::uint32_t room = out_bytes - produced;
  std::uint8_t* to = out + produced;
  // One test for the usual copy: inside the output, with room for whole chunks past its end.
  if ((distance <= produced) & (length + 16 <= room)) {
    copy_match(to, distance, length);
  } else {
    if (distance > produced) return UnpackStatus::copies_before_start;
    if (length > room) return UnpackStatus::writes_past_end;
    // Near the output's end: each byte may be one this copy has just written.
    const std::uint8_t* from = to - distance;
    for (std::uint32_t i = 0; i < length; ++i) to[i] = from[i];
  }
  produced += length;
  return UnpackStatus::ok;
}

// The stream read one bit at a time: every code at every place in a control word, and the
// buffer's end. The fast loop in unpack_stream hands an item over to it wherever the item's bits
// and bytes are not all at hand.
//
// Control bits: 16-bit words, lowest bit first. The next word is taken as soon as the last bit
// of the current one has been, before any data byte that follows; a stream may stop right after
// the bit that ends it, so a word missing at the very end reads as zero bits, and only a byte
// asked for past the end makes the stream short.
class PlainDecoder {
 public:
  PlainDecoder(StreamInput& input, std::uint8_t* out, std::uint32_t out_bytes)
      : at(input.cursor()), end(input.limit()), input_(input), out_(out), out_bytes_(out_bytes) {
    take_word();
  }

  // Decodes one item; the final status once the stream is over (the end code, a damaged code or
  // the input running out), nothing while it goes on.
  std::optional<UnpackStatus> item() {
    if (bit() == 1) {
      const unsigned literal = next_byte();
      if (ran_out) return finish();
      if (produced == out_bytes_) return UnpackStatus::writes_past_end;
      out_[produced++] = static_cast<std::uint8_t>(literal);
      return std::nullopt;
    }
    const unsigned long_copy = bit();
    const unsigned low_byte = next_byte();
    std::uint32_t distance = 0;
    std::uint32_t length = 2;
    if (long_copy == 0) {
      if (bit() == 0) {
        if (low_byte == 0xFF) {
          const bool marker = bit() == 1;  // a marker with no output, or the end code
          if (marker && !ran_out) return std::nullopt;
          return finish();
        }
        distance = 256 - low_byte;
      } else {
        unsigned high = 0;
        for (int i = 0; i < 3; ++i) high = (high << 1) | bit();
        distance = (9 - high) * 256 - low_byte;
      }
    } else {
      auto one_bit = [this] { return bit(); };
      distance = long_distance_base(one_bit) - low_byte;
      length = long_length_code(one_bit);
      if (length == 0) length = next_byte() + 17;
    }
    if (ran_out) return finish();
    const UnpackStatus status = copy_within(out_, out_bytes_, produced, distance, length);
    if (status != UnpackStatus::ok) return status;
    return std::nullopt;
  }

  // Hands the cursor back for the CRC of the rest, and says how the stream ended.
  UnpackStatus finish() {
    input_.top_up(at);
    if (ran_out) input_.fail(UnpackStatus::input_ends_early);
    if (input_.failed()) return input_.status();
    return produced == out_bytes_ ? UnpackStatus::ok : UnpackStatus::ends_short;
  }

  // The buffer is topped up once a control word has been taken with input_refill_mark bytes of
  // it used, or when a byte is wanted and none is left.
  void top_up() {
    if (!input_.top_up(at)) ran_out = true;
    at = input_.cursor();
    end = input_.limit();
  }

  // The state the fast loop takes over between items. `word` holds the `left` bits not yet
  // taken, zeros above them.
  const std::uint8_t* at;
  const std::uint8_t* end;
  unsigned word = 0;
  int left = 0;
  std::uint32_t produced = 0;
  bool ran_out = false;  // a byte was asked for past the end, or the file could not be read

 private:
  unsigned next_byte() {
    if (at == end) {
      top_up();
      if (at == end) {
        ran_out = true;
        return 0;
      }
    }
    return *at++;
  }
  void take_word() {
    left = 16;
    if (at == end && input_.all_read()) {
      word = 0;
      return;
    }
    word = next_byte();
    word |= next_byte() << 8;
    if (input_.used(at) >= input_refill_mark) top_up();
  }
  unsigned bit() {
    const unsigned value = word & 1;
    word >>= 1;
    if (--left == 0) take_word();
    return value;
  }

  StreamInput& input_;
  std::uint8_t* out_;
  std::uint32_t out_bytes_;
};

}  // namespace

// Inside the zone the fast loop needs no test of the buffer's end, of the refill or of the
// output's end: an item there reads at most 19 bytes from where it starts (a row of 15 literals,
// moved as 16 bytes, then a copy's low byte, next word and length byte), takes no word that
// reaches the refill mark, and writes at most 302 bytes (15 literals, then a copy of up to 272 bytes
// moved in chunks that may reach 15 bytes past it).
constexpr std::size_t zone_input_bytes = 20;
constexpr std::size_t zone_refill_bytes = 19;
constexpr std::uint32_t zone_output_bytes = 304;

// The fast loop keeps its cursors, the control word and the output count in locals of its own,
// whose address is never taken: every byte stored to the output may alias anything a pointer
// reaches, and would force them back to memory. Outside the zone, and for the items it cannot
// take whole (a row of literals up to the word's last bit, markers, the end code, codes that use
// up the next word), it hands them to the plain decoder and takes them back.
UnpackStatus unpack_stream(StreamInput& input, std::uint8_t* out, std::uint32_t out_bytes) {
  PlainDecoder plain(input, out, out_bytes);
  const std::uint8_t* at = plain.at;
  const std::uint8_t* end = plain.end;
  unsigned word = plain.word;
  int left = plain.left;
  std::uint32_t produced = 0;
  if (plain.ran_out) return plain.finish();

  const std::uint32_t zone_produced = out_bytes > zone_output_bytes ? out_bytes - zone_output_bytes : 0;
  for (;;) {
    // Where the zone ends in this filling of the buffer.
    const std::uint8_t* start = at - input.used(at);
    const std::size_t filled = static_cast<std::size_t>(end - start);
    const std::uint8_t* zone_end =
        start + std::min(filled > zone_input_bytes ? filled - zone_input_bytes : 0, input_refill_mark - zone_refill_bytes);

    while (at < zone_end && produced < zone_produced) {
      // A row of literals inside the current control word: their bytes lie side by side in the
      // input, so they go across in one copy, of 16 bytes whether the row is empty or not: one
      // fixed-size move costs less than a call to copy the exact count, and less than a test of
      // the item bit, which mispredicts (the bytes past the row are written again later). The
      // word's last bit is left to the plain path, because taking it reads the next word before
      // that literal's byte: the bit put in at left - 1 stops the row there.
      const unsigned row = static_cast<unsigned>(std::countr_zero(~word | (1u << (left - 1))));
      std::memcpy(out + produced, at, 16);
      at += row;
      produced += row;
      word >>= row;
      left -= static_cast<int>(row);
      if ((word & 1) != 0) break;

      // A copy: its low byte comes right after the kind bit, and if the code runs out of this
      // word, the next word comes right after its last bit. So all a copy's bits lie in the rest
      // of this word and the next, and are read at once (at least 17 bits, enough for all but
      // the longest codes). When the item or the kind bit is the word's last, the next word
      // comes before the low byte, else after it; the four bytes are read at once and picked
      // from without waiting on `left`.
      const std::uint32_t four = at[0] | (at[1] << 8) | (at[2] << 16) | (std::uint32_t{at[3]} << 24);
      const int word_first = left <= 2;
      const unsigned low_byte = (four >> (16 * word_first)) & 0xFF;
      const unsigned next_word = (four >> (8 - 8 * word_first)) & 0xFFFF;
      // The rest of this word with the next one above it: left + 16 bits.
      const std::uint32_t both = word | (next_word << left);
      const std::uint32_t ahead = both >> 1;  // from the kind bit on
      CopyCode c = copy_codes[ahead & ((1u << copy_code_bits) - 1)];
      if (c.bits == 0) {
        const DistanceCode d = distance_codes[ahead & 0x1FF];
        c = CopyCode::of(d, length_codes[d.lengths + ((ahead >> d.bits) & 0x1FF)]);
      }
      const int taken = c.bits;
      // Markers and the end code are left to the plain path, and so is a code that uses up the
      // next word too, which would need the one after it. (Tested together: a pair that may be
      // a marker is as good as random.)
      if ((((c.flags & CopyCode::may_be_marker) != 0) & (low_byte == 0xFF)) | (taken - left >= 16)) break;
      // Without branches: whether a code runs into the next word is as good as random. If it
      // does, the word's own bits are all shifted out and the next word's rest comes in; if not,
      // the next word is shifted by 17 or more and leaves nothing.
      const int takes_next_word = taken >= left;
      word = (word >> taken) | (next_word >> ((taken - left) & 31));
      left = ((left - taken - 1) & 15) + 1;
      at += 1 + 2 * takes_next_word;
      // The byte after the codes, read whether it is wanted or not: it costs less than a test.
      const unsigned byte_follows = c.flags & CopyCode::byte_follows;
      const std::uint32_t length = c.length + (at[0] & (0u - byte_follows));
      at += byte_follows;
      const std::uint32_t distance = (c.high + 1u) * 256 - low_byte;
      if (distance > produced) return UnpackStatus::copies_before_start;
      copy_match(out + produced, distance, length);
      produced += length;
    }

    plain.at = at;
    plain.end = end;
    plain.word = word;
    plain.left = left;
    plain.produced = produced;
    if (const std::optional<UnpackStatus> done = plain.item()) return *done;
    at = plain.at;
    end = plain.end;
    word = plain.word;
    left = plain.left;
    produced = plain.produced;
  }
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
