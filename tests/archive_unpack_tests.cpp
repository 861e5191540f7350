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
  const std::vector<std::uint8_t> prefix = window_prefix();
  for (const Case& c : cases) {
    StreamBuilder stream = literals(prefix);
    stream.bits({0, c.long_copy ? 1 : 0}).byte(c.low_byte);
    for (int b : c.code) stream.bit(b);
    if (c.long_copy) stream.bit(1);  // length 3
    const unsigned length = c.long_copy ? 3 : 2;
    std::vector<std::uint8_t> expected = prefix;
    for (unsigned i = 0; i < length; ++i) expected.push_back(expected[expected.size() - c.distance]);
    const Unpacked out = unpack(stream.end().bytes(), static_cast<std::uint32_t>(expected.size()));
    EXPECT_EQ(out.status, UnpackStatus::ok) << c.distance;
    EXPECT_EQ(out.bytes, expected) << c.distance;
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
  for (const Case& c : cases) {
    StreamBuilder stream = literals(text("xy"));
    stream.bits({0, 1}).byte(0xFE).bits({1, 1});  // two back
    for (int b : c.code) stream.bit(b);
    if (c.length_byte >= 0) stream.byte(static_cast<unsigned>(c.length_byte));
    std::vector<std::uint8_t> expected = text("xy");
    for (unsigned i = 0; i < c.length; ++i) expected.push_back(i % 2 == 0 ? 'x' : 'y');
    const Unpacked out = unpack(stream.end().bytes(), c.length + 2);
    EXPECT_EQ(out.status, UnpackStatus::ok) << c.length;
    EXPECT_EQ(out.bytes, expected) << c.length;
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
