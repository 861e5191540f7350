#include "platform/archive/pack_stream.h"

#include <limits>

#include "platform/archive/crc16.h"
#include "platform/archive/match_finder.h"
#include "platform/archive/packed_file.h"

namespace platform::archive {

namespace {

// Writes bits into 16-bit control words, lowest bit first, and data bytes between them: a new
// word's place is taken as soon as the previous word is full, because the decoder reads the next
// word right after the last bit of the one before.
class StreamWriter {
 public:
  StreamWriter() { open_word(); }

  void bit(unsigned value) {
    if (value != 0) out_[word_at_ + used_ / 8] |= static_cast<std::uint8_t>(1u << (used_ % 8));
    if (++used_ == 16) open_word();
  }
  void bits_msb_first(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
  }
  void byte(unsigned value) { out_.push_back(static_cast<std::uint8_t>(value)); }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  void open_word() {
    word_at_ = out_.size();
    out_.push_back(0);
    out_.push_back(0);
    used_ = 0;
  }

  std::vector<std::uint8_t> out_;
  std::size_t word_at_ = 0;
  int used_ = 0;
};

constexpr std::uint32_t literal_bits = 9;

constexpr std::array<std::uint32_t, 5> long_distance_bits = {2, 3, 5, 7, 8};

std::uint32_t long_length_bits(std::uint32_t length) {
  if (length <= 6) return length - 2;
  if (length <= 8) return 6;
  if (length <= 16) return 9;
  return 14;
}

// Bits of a copy: the item bit, the kind bit, the low byte, then the codes of the kind.
std::uint32_t pair_bits(std::uint32_t distance) { return distance <= 256 ? 11 : 14; }
std::uint32_t long_bits(std::uint32_t length, std::size_t distance_class) {
  return 10 + long_distance_bits[distance_class] + long_length_bits(length);
}

void write_copy(StreamWriter& out, std::uint32_t length, std::uint32_t distance) {
  out.bit(0);
  if (length == 2) {
    out.bit(0);
    if (distance <= 256) {
      out.byte(256 - distance);
      out.bit(0);
    } else {
      const std::uint32_t high = (distance + 255) / 256;  // 2..9
      out.byte(high * 256 - distance);
      out.bit(1);
      out.bits_msb_first(9 - high, 3);
    }
    return;
  }
  out.bit(1);
  const std::uint32_t high = (distance + 255) / 256;  // 1..32
  out.byte(high * 256 - distance);
  // The high part: two bits reach 512 bytes, each longer code doubles the reach.
  if (high <= 2) {
    out.bit(2 - high);
    out.bit(1);
  } else if (high <= 4) {
    out.bit(4 - high);
    out.bit(0);
    out.bit(1);
  } else {
    const std::uint32_t extra = high <= 8 ? 1 : high <= 16 ? 2 : 3;  // bits after the first
    const std::uint32_t value = (4u << extra) - high;
    out.bit(value >> extra);
    out.bit(0);
    for (std::uint32_t i = 0; i < extra; ++i) {
      out.bit(0);
      out.bit((value >> (extra - 1 - i)) & 1);
    }
    if (extra < 3) out.bit(1);  // stops the code early; the longest one ends by itself
  }
  if (length <= 6) {
    for (std::uint32_t n = 3; n < length; ++n) out.bit(0);
    out.bit(1);
  } else if (length <= 8) {
    out.bits_msb_first(0, 4);
    out.bit(1);
    out.bit(length == 8);
  } else if (length <= 16) {
    out.bits_msb_first(0, 6);
    out.bits_msb_first(length - 9, 3);
  } else {
    out.bits_msb_first(0, 5);
    out.bit(1);
    out.byte(length - 17);
  }
}

void write_end(StreamWriter& out) {
  out.bit(0);
  out.bit(0);
  out.byte(0xFF);
  out.bit(0);
  out.bit(0);
}

// One step of a parse: a literal (length 1) or a copy.
struct Step {
  std::uint32_t length = 1;
  std::uint32_t distance = 0;
};

// Fewest bits to each position, relaxed forward: every way of leaving a position (a literal, the
// pair copy, a long copy of each length through the cheapest class that reaches that far) updates
// the position it lands on. Then the cheapest path is walked back from the end.
std::vector<Step> optimal_parse(const std::uint8_t* data, std::size_t bytes, std::uint32_t chain_limit) {
  MatchFinder finder(data, bytes, chain_limit);
  std::vector<std::uint32_t> cost(bytes + 1, std::numeric_limits<std::uint32_t>::max());
  std::vector<Step> arrival(bytes + 1);
  cost[0] = 0;
  auto relax = [&](std::size_t from, std::uint32_t length, std::uint32_t distance, std::uint32_t bits) {
    if (cost[from] + bits < cost[from + length]) {
      cost[from + length] = cost[from] + bits;
      arrival[from + length] = Step{length, distance};
    }
  };
  for (std::size_t i = 0; i < bytes; ++i) {
    const CopyChoices choices = finder.find(i);
    finder.insert(i);
    relax(i, 1, 0, literal_bits);
    if (choices.pair_distance != 0) relax(i, 2, choices.pair_distance, pair_bits(choices.pair_distance));
    std::uint32_t length = min_long_copy;
    for (std::size_t c = 0; c < long_class_reach.size(); ++c)
      for (; length <= choices.length[c]; ++length) relax(i, length, choices.distance[c], long_bits(length, c));
  }
  std::vector<Step> steps;
  for (std::size_t at = bytes; at > 0; at -= arrival[at].length) steps.push_back(arrival[at]);
  return std::vector<Step>(steps.rbegin(), steps.rend());
}

std::vector<Step> greedy_parse(const std::uint8_t* data, std::size_t bytes, std::uint32_t chain_limit) {
  MatchFinder finder(data, bytes, chain_limit);
  std::vector<Step> steps;
  for (std::size_t i = 0; i < bytes;) {
    const CopyChoices choices = finder.find(i);
    Step step;
    const std::uint32_t longest = choices.length.back();
    if (longest >= min_long_copy) {
      std::size_t c = 0;
      while (choices.length[c] < longest) ++c;
      if (long_bits(longest, c) < literal_bits * longest) step = Step{longest, choices.distance[c]};
    }
    if (step.length == 1 && choices.pair_distance != 0) step = Step{2, choices.pair_distance};
    for (std::uint32_t k = 0; k < step.length; ++k) finder.insert(i + k);
    steps.push_back(step);
    i += step.length;
  }
  return steps;
}

}  // namespace

std::vector<std::uint8_t> pack_stream(const std::uint8_t* data, std::size_t bytes, const PackOptions& options) {
  const std::vector<Step> steps = options.parse == ParseMode::optimal ? optimal_parse(data, bytes, options.chain_limit)
                                                                      : greedy_parse(data, bytes, options.chain_limit);
  StreamWriter out;
  std::size_t at = 0;
  for (const Step& step : steps) {
    if (step.length == 1) {
      out.bit(1);
      out.byte(data[at]);
    } else {
      write_copy(out, step.length, step.distance);
    }
    at += step.length;
  }
  write_end(out);
  return out.take();
}

bool pack_file(const std::uint8_t* data, std::size_t bytes, std::string_view signature, std::vector<std::uint8_t>& out,
               const PackOptions& options) {
  if (bytes > max_unpacked_bytes || signature.size() != 3) return false;
  const std::vector<std::uint8_t> stream = pack_stream(data, bytes, options);
  if (stream.size() > max_stream_bytes) return false;
  PackedFile header;
  for (int i = 0; i < 3; ++i) header.signature[i] = signature[i];
  header.stream_bytes = static_cast<std::uint32_t>(stream.size());
  header.stream_crc = crc16_arc(stream.data(), stream.size());
  header.unpacked_bytes = static_cast<std::uint32_t>(bytes);
  const auto header_bytes = write_packed_header(header);
  out.assign(header_bytes.begin(), header_bytes.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return true;
}

}  // namespace platform::archive
