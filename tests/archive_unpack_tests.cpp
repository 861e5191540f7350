#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_stream_builder.h"
#include "platform/archive/unpack_stream.h"

namespace {

using archive_test::StreamBuilder;
using platform::archive::UnpackStatus;
using platform::archive::unpack_buffer;

struct Unpacked {
  UnpackStatus status;
  std::vector<std::uint8_t> bytes;
};

Unpacked unpack(const std::vector<std::uint8_t>& stream, std::uint32_t expected_bytes) {
  Unpacked result{UnpackStatus::ok, std::vector<std::uint8_t>(expected_bytes)};
  result.status = unpack_buffer(stream.data(), stream.size(), result.bytes.data(), expected_bytes);
  return result;
}

std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ArchiveUnpack, SixteenLiteralsPutTheSecondControlWordBeforeTheSixteenthByte) {
  // Laid out by hand: word, 15 literals, word, the 16th literal, then the 17th item (the second
  // word's lowest bit: a literal) and the end code.
  std::vector<std::uint8_t> stream = {0xFF, 0xFF};
  for (char c = 'a'; c <= 'o'; ++c) stream.push_back(static_cast<std::uint8_t>(c));
  stream.insert(stream.end(), {0x01, 0x00, 'p', 'q', 0xFF});
  const Unpacked out = unpack(stream, 17);
  EXPECT_EQ(out.status, UnpackStatus::ok);
  EXPECT_EQ(out.bytes, text("abcdefghijklmnopq"));
}

TEST(ArchiveUnpack, LongCopyFromOneBackRepeatsTheLastByte272Times) {
  // literal 'z'; long copy: x = 0xFF, distance code 1 1 (one back), length code 000001 + byte 255;
  // end code. Fifteen bits: one control word 0x041D.
  const std::vector<std::uint8_t> stream = {0x1D, 0x04, 'z', 0xFF, 0xFF, 0xFF};
  const Unpacked out = unpack(stream, 273);
  EXPECT_EQ(out.status, UnpackStatus::ok);
  EXPECT_EQ(out.bytes, std::vector<std::uint8_t>(273, 'z'));
}

TEST(ArchiveUnpack, EndCodeEndsAndTheSameCodeWithALastOneGoesOnWithoutOutput) {
  // A, go-on, B, end: bits 1 | 00 x 01 | 1 | 00 x 00.
  EXPECT_EQ(unpack({0x31, 0x00, 'A', 0xFF, 'B', 0xFF}, 2).bytes, text("AB"));
  // The same with the end code's last bit set: it goes on to a literal C and a real end.
  const Unpacked out = unpack(StreamBuilder().literal('A').go_on().literal('B').go_on().literal('C').end().bytes(), 3);
  EXPECT_EQ(out.status, UnpackStatus::ok);
  EXPECT_EQ(out.bytes, text("ABC"));
}

// A prefix of distinct-looking bytes long enough for every distance of the window.
std::vector<std::uint8_t> window_prefix() {
  std::vector<std::uint8_t> bytes(8192);
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

StreamBuilder literals(const std::vector<std::uint8_t>& bytes) {
  StreamBuilder stream;
  for (std::uint8_t b : bytes) stream.literal(b);
  return stream;
}

TEST(ArchiveUnpack, MarkersAndTheEndCodeAreTakenAsSuchFarFromTheStreamsEnds) {
  // With literals on both sides, at every place in a control word.
  const std::vector<std::uint8_t> filler = window_prefix();
  for (int place = 0; place < 16; ++place) {
    const std::vector<std::uint8_t> lead(filler.begin(), filler.begin() + 300 + place);
    const std::vector<std::uint8_t> rest(filler.begin() + 1000, filler.begin() + 1400);
    std::vector<std::uint8_t> expected = lead;
    expected.insert(expected.end(), rest.begin(), rest.end());
    StreamBuilder marked = literals(lead);
    marked.go_on();
    for (std::uint8_t b : rest) marked.literal(b);
    const Unpacked out = unpack(marked.end().bytes(), static_cast<std::uint32_t>(expected.size()));
    EXPECT_EQ(out.status, UnpackStatus::ok) << place;
    EXPECT_EQ(out.bytes, expected) << place;
    // The end code stops the stream there, whatever follows it.
    StreamBuilder ended = literals(lead);
    ended.end();
    for (std::uint8_t b : rest) ended.literal(b);
    EXPECT_EQ(unpack(ended.bytes(), static_cast<std::uint32_t>(expected.size())).status, UnpackStatus::ends_short) << place;
  }
}

// Literals after a copy keep it well before the output's end, where the decoder takes whole
// items at once; without them it would read the copy bit by bit.
std::vector<std::uint8_t> trailing_literals() {
  std::vector<std::uint8_t> bytes(400);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return bytes;
}

// The stream and the output of `lead` as literals, a copy, and trailing literals. The copy is
// its kind bit, its low byte, the bits of its codes and the byte a long length may take.
struct CopyCase {
  std::vector<std::uint8_t> stream;
  std::vector<std::uint8_t> expected;
};
struct Copy {
  int kind;
  unsigned low_byte;
  std::vector<int> code;
  int length_byte;  // -1: none
  unsigned distance;
  unsigned length;
};
CopyCase around_copy(const std::vector<std::uint8_t>& lead, const Copy& copy) {
  StreamBuilder stream = literals(lead);
  stream.bits({0, copy.kind}).byte(copy.low_byte);
  for (int b : copy.code) stream.bit(b);
  if (copy.length_byte >= 0) stream.byte(static_cast<unsigned>(copy.length_byte));
  std::vector<std::uint8_t> expected = lead;
  if (copy.distance <= lead.size())
    for (unsigned i = 0; i < copy.length; ++i) expected.push_back(expected[expected.size() - copy.distance]);
  for (std::uint8_t b : trailing_literals()) {
    stream.literal(b);
    expected.push_back(b);
  }
  return {stream.end().bytes(), expected};
}

// Every place in a control word: 0 to 15 more literals in front move the copy's bits along it,
// so that the copy starts in the word's last bits, runs into the next word or ends with it.
constexpr int places_in_a_word = 16;

TEST(ArchiveUnpack, EveryDistanceCodeReachesAsFarAsItsRangeSays) {
  struct Case {
    bool long_copy;
    std::vector<int> code;  // the bits after the low byte (for long copies: before the length code)
    unsigned low_byte;
    unsigned distance;
  };
  const std::vector<Case> cases = {
      {false, {0}, 0xFE, 2},          {false, {0}, 0x00, 256},
      {false, {1, 1, 1, 1}, 0xFF, 257}, {false, {1, 0, 0, 0}, 0x00, 2304},
      {true, {1, 1}, 0xFF, 1},        {true, {1, 1}, 0x00, 256},
      {true, {0, 1}, 0xFF, 257},      {true, {0, 1}, 0x00, 512},
      {true, {1, 0, 1}, 0xFF, 513},   {true, {0, 0, 1}, 0x00, 1024},
      {true, {1, 0, 0, 1, 1}, 0xFF, 1025},          {true, {0, 0, 0, 0, 1}, 0x00, 2048},
      {true, {1, 0, 0, 1, 0, 1, 1}, 0xFF, 2049},    {true, {0, 0, 0, 0, 0, 0, 1}, 0x00, 4096},
      {true, {1, 0, 0, 1, 0, 1, 0, 1}, 0xFF, 4097}, {true, {0, 0, 0, 0, 0, 0, 0, 0}, 0x00, 8192},
  };
  const std::vector<std::uint8_t> window = window_prefix();
  for (const Case& c : cases) {
    Copy copy{c.long_copy ? 1 : 0, c.low_byte, c.code, -1, c.distance, c.long_copy ? 3u : 2u};
    if (c.long_copy) copy.code.push_back(1);  // length 3
    for (int place = 0; place < places_in_a_word; ++place) {
      std::vector<std::uint8_t> lead(window.begin(), window.begin() + place);
      lead.insert(lead.end(), window.begin(), window.end());
      const CopyCase reaching = around_copy(lead, copy);
      const Unpacked out = unpack(reaching.stream, static_cast<std::uint32_t>(reaching.expected.size()));
      EXPECT_EQ(out.status, UnpackStatus::ok) << c.distance << " at " << place;
      EXPECT_EQ(out.bytes, reaching.expected) << c.distance << " at " << place;
    }
    // One byte fewer in front, and the same copy reaches before the start.
    const CopyCase before = around_copy(std::vector<std::uint8_t>(window.begin(), window.begin() + c.distance - 1), copy);
    EXPECT_EQ(unpack(before.stream, static_cast<std::uint32_t>(before.expected.size())).status,
              UnpackStatus::copies_before_start)
        << c.distance;
  }
}

TEST(ArchiveUnpack, EveryLengthCodeCopiesAsManyBytesAsItsRangeSays) {
  struct Case {
    std::vector<int> code;
    int length_byte;  // -1: none
    unsigned length;
  };
  const std::vector<Case> cases = {
      {{1}, -1, 3},
      {{0, 1}, -1, 4},
      {{0, 0, 0, 1}, -1, 6},
      {{0, 0, 0, 0, 1, 0}, -1, 7},
      {{0, 0, 0, 0, 1, 1}, -1, 8},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, 9},
      {{0, 0, 0, 0, 0, 0, 1, 1, 1}, -1, 16},
      {{0, 0, 0, 0, 0, 1}, 0, 17},
      {{0, 0, 0, 0, 0, 1}, 255, 272},
  };
  for (const Case& c : cases)
    for (int place = 0; place < places_in_a_word; ++place) {
      std::vector<std::uint8_t> lead(static_cast<std::size_t>(place), 'w');
      lead.insert(lead.end(), {'x', 'y'});
      Copy two_back{1, 0xFE, {1, 1}, c.length_byte, 2, c.length};
      two_back.code.insert(two_back.code.end(), c.code.begin(), c.code.end());
      const CopyCase copy = around_copy(lead, two_back);
      const Unpacked out = unpack(copy.stream, static_cast<std::uint32_t>(copy.expected.size()));
      EXPECT_EQ(out.status, UnpackStatus::ok) << c.length << " at " << place;
      EXPECT_EQ(out.bytes, copy.expected) << c.length << " at " << place;
    }
}

TEST(ArchiveUnpack, DamagedStreamsStopWithTheirFault) {
  const std::vector<std::uint8_t> abc = StreamBuilder().literal('a').literal('b').literal('c').end().bytes();
  std::vector<std::uint8_t> cut = abc;
  cut.resize(cut.size() - 1);  // loses the end code's low byte
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;
    std::uint32_t expected_bytes;
    UnpackStatus status;
  };
  const std::vector<Case> cases = {
      {"exact length", abc, 3, UnpackStatus::ok},
      {"a literal past the length", abc, 2, UnpackStatus::writes_past_end},
      {"a copy past the length", StreamBuilder().literal('a').literal('b').near_pair(2).end().bytes(), 3,
       UnpackStatus::writes_past_end},
      {"end before the length", abc, 4, UnpackStatus::ends_short},
      {"copy before the start", StreamBuilder().literal('a').near_pair(2).end().bytes(), 3,
       UnpackStatus::copies_before_start},
      {"stream cut short", cut, 3, UnpackStatus::input_ends_early},
      {"empty stream", {}, 0, UnpackStatus::input_ends_early},
      {"only go-on codes until the input ends", StreamBuilder().go_on().go_on().bytes(), 0,
       UnpackStatus::input_ends_early},
  };
  for (const Case& c : cases) EXPECT_EQ(unpack(c.stream, c.expected_bytes).status, c.status) << c.what;
}

TEST(ArchiveUnpack, AStreamMayStopRightAfterTheBitThatEndsIt) {
  // Twelve literals and the end code fill exactly 16 bits, so the decoder takes one more
  // control word that a packer may leave out: the stream still counts as whole.
  StreamBuilder stream;
  for (int i = 0; i < 12; ++i) stream.literal('k');
  stream.end();
  std::vector<std::uint8_t> bytes = stream.bytes();
  ASSERT_EQ(stream.word_offset(), bytes.size() - 2);
  bytes.resize(bytes.size() - 2);
  EXPECT_EQ(unpack(bytes, 12).status, UnpackStatus::ok);
}

TEST(ArchiveUnpack, ControlWordTakenJustBeforeTheRefillMarkStaysInsideTheInputBuffer) {
  // Short copies shift where the control words fall; find the shift that takes a word with
  // 32767 bytes of the buffer used, followed by 16 literal bytes and the next word.
  for (int copies = 0; copies < 16; ++copies) {
    StreamBuilder stream = literals(text("ab"));
    std::vector<std::uint8_t> expected = text("ab");
    for (int i = 0; i < copies; ++i) {
      stream.near_pair(2);
      expected.insert(expected.end(), {'a', 'b'});
    }
    bool found = false;
    while (stream.bytes().size() < 32767 + 40) {
      const std::uint8_t value = static_cast<std::uint8_t>(expected.size() * 7);
      stream.literal(value);
      expected.push_back(value);
      if (stream.word_offset() + 2 == 32767) found = true;
    }
    if (!found) continue;
    platform::archive::MemoryFile file(stream.end().bytes());
    std::vector<std::uint8_t> buffer(platform::archive::input_buffer_bytes);
    platform::archive::StreamInput input(file, 0, static_cast<std::uint32_t>(file.size()), buffer.data(), buffer.size());
    std::vector<std::uint8_t> out(expected.size());
    EXPECT_EQ(platform::archive::unpack_stream(input, out.data(), static_cast<std::uint32_t>(out.size())),
              UnpackStatus::ok);
    EXPECT_EQ(out, expected);
    return;
  }
  FAIL() << "no layout put a control word at the refill mark";
}

}  // namespace
