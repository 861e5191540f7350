/*
 * Packs inputs generated from fixed seeds and checks the result against the unpacker, so a failure
 * repeats on the next run. The round-trip test takes each sample through both parses, compares the
 * header with the stream behind it, then unpacks the stream and compares it with the source. Other
 * tests weigh the two parses by size, probe how far copies reach, and check the length fields and
 * the refusal of overlong input. The CRC is held to a known check value and to its bytewise
 * counterpart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/archive/crc16.h"
#include "platform/archive/pack_stream.h"
#include "platform/archive/packed_file.h"
#include "platform/archive/unpack_stream.h"

namespace {

using namespace platform::archive;

// A xorshift step on the caller's state. The seed must not be zero: shifts and exclusive-ors of
// zero give zero for ever.
std::uint32_t next_random(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// The seed is a copy, so equal arguments give equal bytes whatever was generated before.
std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(next_random(seed));
  return bytes;
}

// Words drawn from a small vocabulary: the repeats of ordinary text at every distance.
std::vector<std::uint8_t> text_bytes(std::size_t count) {
  const char* words[] = {"the ", "demo ", "runs ", "seven ", "scenes ", "to ", "tracker ", "music, ", "and ",
                         "palette ", "fades ", "light ", "maps.\n", "of ", "a ", "bump "};
  std::string text;
  std::uint32_t state = 7;
  while (text.size() < count) text += words[next_random(state) % 16];
  // The last word may run past the count, so the text is cut to length, if need be in mid-word.
  text.resize(count);
  return {text.begin(), text.end()};
}

// A 640x480 picture of smooth gradients with a little noise and flat areas, behind a header.
std::vector<std::uint8_t> picture_bytes() {
  std::vector<std::uint8_t> bytes(778 + 640 * 480);
  std::uint32_t state = 99;
  for (std::size_t i = 0; i < 778; ++i) bytes[i] = static_cast<std::uint8_t>(i < 10 ? "RIX3\x80\x02\xE0\x01\xAF\x00"[i] : (i * 3) % 64);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Tiles of 80 by 60 pixels are flat where column plus row is a multiple of three: column 1,
      // row 2 is flat, column 1, row 1 is not.
      const bool flat = (x / 80 + y / 60) % 3 == 0;
      // Noise of 0 to 3 is drawn only outside flat tiles: at x = 90, y = 20 the value is 30 + 10
      // plus noise, so 40 to 43.
      bytes[778 + y * 640 + x] = flat ? 17 : static_cast<std::uint8_t>((x / 3 + y / 2 + (next_random(state) & 3)) & 0xFF);
    }
  return bytes;
}

std::vector<std::uint8_t> unpack_all(const std::vector<std::uint8_t>& packed) {
  const PackedFile header = read_packed_header(packed.data());
  std::vector<std::uint8_t> out(header.unpacked_bytes);
  const UnpackStatus status =
      unpack_buffer(packed.data() + packed_header_bytes, packed.size() - packed_header_bytes, out.data(), header.unpacked_bytes);
  // EXPECT, because ASSERT needs a function that returns void. After a failure the buffer still
  // goes back, and the caller's comparison runs too.
  EXPECT_EQ(status, UnpackStatus::ok);
  return out;
}

struct Sample {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Sample> samples() {
  std::vector<std::uint8_t> window_edges = random_bytes(8193, 5);
  // Repeats at exactly the window's reach and one byte beyond it.
  const std::vector<std::uint8_t> head(window_edges.begin(), window_edges.begin() + 300);
  // Each of these 300 bytes lands 8193 after its original, so a packer that took the window for
  // one byte wider would try a distance the format has no code for.
  window_edges.insert(window_edges.end(), head.begin(), head.end());
  std::vector<std::uint8_t> alternating(100000);
  // Three bytes of 0xAA take turns with three low bytes of the index: AA AA AA 03 04 05 AA AA AA
  // 09 0A 0B.
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = (i / 3) % 2 == 0 ? 0xAA : static_cast<std::uint8_t>(i);
  // Sample data of a module: stretches of zeros of every length between small values, where
  // copies come from earlier runs that end together with the current one.
  std::vector<std::uint8_t> zero_heavy;
  std::uint32_t state = 11;
  while (zero_heavy.size() < 120000) {
    zero_heavy.insert(zero_heavy.end(), next_random(state) % 300, 0);
    // Zero to five values from 0 to 4. A value may itself be zero and then lengthens the run
    // beside it.
    for (std::uint32_t k = next_random(state) % 6; k > 0; --k) zero_heavy.push_back(static_cast<std::uint8_t>(next_random(state) % 5));
  }
  return {
      {"empty", {}},
      {"zero-heavy samples", zero_heavy},
      {"one byte", {0x42}},
      {"two equal bytes", {7, 7}},
      {"random", random_bytes(100000, 1)},
      {"one long run", std::vector<std::uint8_t>(300000, 0)},
      {"short runs and noise", alternating},
      {"text", text_bytes(60000)},
      {"picture", picture_bytes()},
      {"repeats at the window's edges", window_edges},
  };
}

TEST(ArchivePack, EveryParseUnpacksBackToTheSameBytes) {
  for (const Sample& sample : samples()) {
    for (ParseMode mode : {ParseMode::optimal, ParseMode::greedy}) {
      std::vector<std::uint8_t> packed;
      // ASSERT, because the header is read from the packed bytes next and needs them to be there.
      ASSERT_TRUE(pack_file(sample.bytes.data(), sample.bytes.size(), "dlz", packed, PackOptions{mode, 1024}));
      const PackedFile header = read_packed_header(packed.data());
      EXPECT_TRUE(header.signature_is("dlz"));
      EXPECT_EQ(header.unpacked_bytes, sample.bytes.size()) << sample.name;
      EXPECT_EQ(header.stream_bytes, packed.size() - packed_header_bytes) << sample.name;
      // The checksum covers the packed stream, not the source, so damage can be found without
      // unpacking.
      EXPECT_EQ(header.stream_crc, crc16_arc(packed.data() + packed_header_bytes, header.stream_bytes)) << sample.name;
      EXPECT_EQ(unpack_all(packed), sample.bytes) << sample.name;
    }
  }
}

TEST(ArchivePack, OptimalParseIsNeverLargerThanGreedyAndSmallerOnText) {
  for (const Sample& sample : samples()) {
    const auto optimal = pack_stream(sample.bytes.data(), sample.bytes.size(), PackOptions{ParseMode::optimal, 1024});
    const auto greedy = pack_stream(sample.bytes.data(), sample.bytes.size(), PackOptions{ParseMode::greedy, 1024});
    EXPECT_LE(optimal.size(), greedy.size()) << sample.name;
  }
  const std::vector<std::uint8_t> text = text_bytes(60000);
  const auto optimal = pack_stream(text.data(), text.size(), PackOptions{ParseMode::optimal, 1024});
  const auto greedy = pack_stream(text.data(), text.size(), PackOptions{ParseMode::greedy, 1024});
  // Whole numbers instead of a fraction: if greedy takes 20000 bytes, optimal must stay below
  // 19400.
  EXPECT_LT(optimal.size() * 100, greedy.size() * 97);  // at least 3 % smaller
}

TEST(ArchivePack, CopiesReachTheWholeWindow) {
  // Random bytes repeated 8192 bytes later: only copies from the window's far end can pack them.
  std::vector<std::uint8_t> bytes = random_bytes(8192, 3);
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  const auto packed = pack_stream(bytes.data(), bytes.size());
  // A literal costs nine bits, so the first half takes 8192 * 9 / 8 = 9216 bytes. The second half
  // fits in 31 copies of up to 272 bytes at four bytes each, 124 in all, which the spare 200 bytes
  // cover. Without copies it would cost another 9216.
  EXPECT_LT(packed.size(), 8192u * 9 / 8 + 200);
}

TEST(ArchivePack, LengthHeaderFieldsCarryTheirHighBits) {
  // 22-bit unpacked and 24-bit stream lengths split over their fields.
  PackedFile file;
  file.signature = {'E', 'O', 'S'};
  file.stream_bytes = 0xABCDEF;
  file.stream_crc = 0x1234;
  file.unpacked_bytes = 0x3FFFFF;
  const auto header = write_packed_header(file);
  EXPECT_EQ(header[9], 0xAB);
  // The top six of the 22 bits, 0x3F, sit in the upper part of this byte: 0x3F << 2 = 0xFC.
  EXPECT_EQ(header[14], 0xFC);
  const PackedFile read = read_packed_header(header.data());
  EXPECT_EQ(read.stream_bytes, file.stream_bytes);
  EXPECT_EQ(read.unpacked_bytes, file.unpacked_bytes);
  EXPECT_EQ(read.stream_crc, file.stream_crc);
  EXPECT_TRUE(read.signature_is("EOS"));
}

// Zeros would pack to very little, so the refusal has to come from the unpacked length. It must
// also leave the output empty.
TEST(ArchivePack, RefusesFilesOfFourMegabytesOrMore) {
  const std::vector<std::uint8_t> too_long(max_unpacked_bytes + 1, 0);
  std::vector<std::uint8_t> packed;
  EXPECT_FALSE(pack_file(too_long.data(), too_long.size(), "dlz", packed));
  EXPECT_TRUE(packed.empty());
}

TEST(ArchivePack, CrcIsCrc16Arc) {
  const std::string check = "123456789";
  EXPECT_EQ(crc16_arc(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xBB3D);
  EXPECT_EQ(crc16_arc_bytewise(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xBB3D);
}

// Lengths go up by one to 16, then in growing steps (18, 20, ...), which keeps the run short.
// Starts 0 to 8 cover each alignment within eight bytes, and the carried values check that a CRC
// can be continued from an earlier part.
TEST(ArchivePack, SlicedCrcEqualsTheBytewiseOneForEveryLengthStartAndCarriedCrc) {
  std::vector<std::uint8_t> bytes(300);
  std::uint32_t state = 12345;
  // The top byte is used because the low bits of such a generator repeat after short periods.
  for (auto& b : bytes) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  for (const std::uint16_t carried : {0x0000, 0x1234, 0xFFFF})
    for (std::size_t start = 0; start < 9; ++start)
      for (std::size_t count = 0; start + count <= bytes.size(); count += 1 + count / 16)
        ASSERT_EQ(crc16_arc(bytes.data() + start, count, carried), crc16_arc_bytewise(bytes.data() + start, count, carried))
            << "from " << start << ", " << count << " bytes, carried " << carried;
}

}  // namespace
