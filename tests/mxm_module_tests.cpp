// The module format: what the writer lays out, what player_load accepts, decodes and uploads,
// and every fault it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "music/mxm_check.h"
#include "music/mxm_format.h"
#include "music/mxm_writer.h"
#include "music/player.h"
#include "music_test_support.h"
#include "platform/integer.h"

namespace {

using namespace music;
using music_test::CardMachine;
using music_test::FakeScheduler;
using platform::load_u32;

// A failed write is reported but not stopped here, because gtest's ASSERT macros only work in
// functions that return void. The caller then gets whatever bytes came back and would index into
// them, so look at the error from this helper first when a later check crashes.
std::vector<std::uint8_t> written(const MxmSong& song) {
  MxmWriteResult result = write_mxm(song);
  EXPECT_EQ(result.error, "");
  return result.bytes;
}

// The size check works because the sample block starts right after the song's one pattern: 4 bytes
// of row count and 64 row bytes put it 68 bytes further on. A zero byte ends a row, so an empty
// row is that byte alone.
TEST(MxmWriter, EmptyPatternOfSixtyFourRowsIsItsCountAndOneZeroPerRow) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(64));
  const std::vector<std::uint8_t> bytes = written(song);
  // Table entries are byte offsets from the start of the module, which is why they index `bytes`
  // directly.
  const std::uint32_t pattern = load_u32(&bytes[mxm::pattern_table_at]);
  const std::uint32_t block = load_u32(&bytes[mxm::sample_block_at]);
  EXPECT_EQ(block - pattern, 4u + 64u);
  EXPECT_EQ(load_u32(&bytes[pattern]), 64u);
  for (std::uint32_t r = 0; r < 64; ++r) EXPECT_EQ(bytes[pattern + 4 + r], 0) << "row " << r;
}

// One row of four channels shows the packing. An entry's first byte has the channel in its low
// bits and flags for what follows: 0x20 for note and instrument, 0x40 for volume, 0x80 for effect
// and parameter. So 0x21, 49, 1 is a note on channel 1, 0x42, 0x30 a volume on channel 2, and
// 0x83, 0x0A, 0x0F an effect on channel 3. Channel 0 is empty and takes no bytes; the last 0 ends
// the row.
TEST(MxmWriter, PacksOnlyTheFieldsAnEntryHas) {
  MxmSong song = music_test::one_channel_song({}, 6, 4);
  song.patterns[0].rows = 1;
  song.patterns[0].cells = {MxmCell{}, MxmCell{49, 1, 0, 0, 0}, MxmCell{0, 0, 0x30, 0, 0}, MxmCell{0, 0, 0, 0x0A, 0x0F}};
  const std::vector<std::uint8_t> bytes = written(song);
  // The 4 skips the row count that opens each pattern.
  const std::uint32_t at = load_u32(&bytes[mxm::pattern_table_at]) + 4;
  const std::vector<std::uint8_t> expected = {0x21, 49, 1, 0x42, 0x30, 0x83, 0x0A, 0x0F, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + expected.size()), expected);
}

// Sample positions are absolute within the block, not relative to their sample. The second sample
// starts at 10, so its loop start 4 becomes 14 and its end 14 + 8 = 22, although its values run on
// to 29. The one-shot ends on its last value, 9.
TEST(MxmWriter, SampleAddressesCountFromTheBlockStartAndTheBlockIsWhole16ByteUnits) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  song.delta_coded = false;
  MxmSampleData one_shot;
  one_shot.values = std::vector<std::int16_t>(10, 5);
  MxmSampleData ping_pong;
  ping_pong.values = std::vector<std::int16_t>(20, 7);
  ping_pong.loop = MxmLoop::ping_pong;
  ping_pong.loop_start = 4;
  ping_pong.loop_length = 8;
  song.instruments[0].samples = {one_shot, ping_pong};  // 10 + 20 values after the first 0
  const std::vector<std::uint8_t> bytes = written(song);
  const std::uint32_t instrument = load_u32(&bytes[mxm::instrument_table_at]);
  // The sample records follow their instrument's fixed part without a gap, so the second is one
  // `sample_bytes` further on.
  const std::uint8_t* first = &bytes[instrument + mxm::instrument_bytes];
  const std::uint8_t* second = first + mxm::sample_bytes;
  EXPECT_EQ(mxm::load_u24(first + mxm::sample_start_at), 0u);
  EXPECT_EQ(mxm::load_u24(first + mxm::sample_end_at), 9u);  // the last value of a one-shot
  EXPECT_EQ(first[mxm::sample_mode_at], 0x00);
  EXPECT_EQ(mxm::load_u24(second + mxm::sample_start_at), 10u);
  EXPECT_EQ(mxm::load_u24(second + mxm::sample_loop_at), 14u);
  EXPECT_EQ(mxm::load_u24(second + mxm::sample_end_at), 22u);  // the loop's end
  EXPECT_EQ(second[mxm::sample_mode_at], 0x18);
  EXPECT_EQ(load_u32(&bytes[mxm::sample8_count_at]) % 16, 0u);
  // 10 + 20 values make 30, rounded up to the next multiple of 16.
  EXPECT_EQ(load_u32(&bytes[mxm::sample8_count_at]), 32u);
  // The sample block is the last thing in the module, so its offset and length together give the
  // file size.
  EXPECT_EQ(bytes.size(), load_u32(&bytes[mxm::sample_block_at]) + 32u);
  EXPECT_EQ(find_module_fault(bytes.data(), static_cast<std::uint32_t>(bytes.size())), nullptr);
}

TEST(MxmWriter, SixteenBitSamplesAreAddressedInValuesAfterThe8BitPart) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  MxmSampleData wide;
  wide.sixteen_bit = true;
  wide.values = {1000, -1000, 2000, -2000};
  song.instruments[0].samples.push_back(wide);  // after the 64 8-bit values
  const std::vector<std::uint8_t> bytes = written(song);
  // This skips the record of the 8-bit sample that the song already has, to reach the one added
  // here.
  const std::uint8_t* record =
      &bytes[load_u32(&bytes[mxm::instrument_table_at]) + mxm::instrument_bytes + mxm::sample_bytes];
  EXPECT_EQ(record[mxm::sample_mode_at], mxm::mode_16bit);
  EXPECT_EQ(mxm::load_u24(record + mxm::sample_start_at), 32u);  // byte 64 is 16-bit value 32
  // Four values fill 8 bytes; padding to a whole 16-byte unit makes 16 bytes, which is 8 values.
  // This count is in values, not bytes.
  EXPECT_EQ(load_u32(&bytes[mxm::sample16_count_at]), 8u);
}

// The card's 16-bit addresses wrap inside a 256 KB bank: a sample that would cross a bank's end
// starts the next bank.
TEST(MxmWriter, ASixteenBitSampleThatWouldCrossABankStartsTheNext) {
  // Each wide sample takes 200000 bytes. The first ends at byte 200064, inside the first bank; the
  // second would run to 400064, so it is moved up to byte 262144 and the bytes between stay as a
  // gap.
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  MxmSampleData wide;
  wide.sixteen_bit = true;
  wide.values.assign(100000, 1000);
  song.instruments[0].samples.push_back(wide);  // bytes 64 to 200064
  song.instruments[0].samples.push_back(wide);  // would end past byte 262144
  const std::vector<std::uint8_t> bytes = written(song);
  // Record 0 belongs to the song's own 8-bit sample, so the two wide ones are records 1 and 2.
  const std::uint8_t* records = &bytes[load_u32(&bytes[mxm::instrument_table_at]) + mxm::instrument_bytes];
  EXPECT_EQ(mxm::load_u24(records + mxm::sample_bytes + mxm::sample_start_at), 32u);
  EXPECT_EQ(mxm::load_u24(records + 2 * mxm::sample_bytes + mxm::sample_start_at), mxm::address16_from_byte(1u << 18));
  EXPECT_EQ(find_module_fault(bytes.data(), static_cast<std::uint32_t>(bytes.size())), nullptr);
}

// The card reads the value after a loop's end; a 16-bit loop that ends where the values end, with
// a count that needs no padding, must still leave that value inside the block.
TEST(MxmWriter, EveryLoopedSixteenBitSampleItWritesIsOneThePlayerTakes) {
  struct Case {
    std::uint32_t values;
    MxmLoop loop;
    std::uint32_t loop_start;
  };
  // Counts of 8, 16 and 24 values fill whole 16-byte units, so no padding follows them by chance;
  // 7 values do get padding, and the case without a loop is there for comparison.
  const Case cases[] = {{8, MxmLoop::forward, 0},  {8, MxmLoop::ping_pong, 3}, {16, MxmLoop::forward, 15},
                        {7, MxmLoop::forward, 2},  {24, MxmLoop::ping_pong, 0}, {8, MxmLoop::none, 0}};
  for (const Case& c : cases) {
    MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
    MxmSampleData wide;
    wide.sixteen_bit = true;
    wide.values.assign(c.values, 1000);
    wide.loop = c.loop;
    wide.loop_start = c.loop_start;
    // The loop always runs up to the last value, the tightest place for it: 16 values looped from
    // 15 give a loop of a single value.
    wide.loop_length = c.values - c.loop_start;
    song.instruments[0].samples.push_back(wide);
    const std::vector<std::uint8_t> bytes = written(song);
    EXPECT_EQ(find_module_fault(bytes.data(), static_cast<std::uint32_t>(bytes.size())), nullptr)
        << c.values << " values looped from " << c.loop_start;
  }
}

// A refusal has two sides, no bytes and a message, and both are checked so that a caller may test
// either one.
TEST(MxmWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::function<void(MxmSong&)> change;
  };
  const Case cases[] = {
      {"channel count", [](MxmSong& s) { s.channel_count = 33; }},
      {"restart", [](MxmSong& s) { s.restart = 1; }},
      {"missing pattern", [](MxmSong& s) { s.orders = {3}; }},
      {"envelope", [](MxmSong& s) { s.instruments[0].volume_envelope.points.resize(13); }},
      {"no values", [](MxmSong& s) { s.instruments[0].samples[0].values.clear(); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a new song, so one change cannot cause the refusal expected of
    // another.
    MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(4));
    c.change(song);
    // `write_mxm` is called directly because `written` would count the expected error as a
    // failure.
    const MxmWriteResult result = write_mxm(song);
    EXPECT_TRUE(result.bytes.empty()) << c.what;
    EXPECT_FALSE(result.error.empty()) << c.what;
  }
}

// --- Loading. ---

struct Loaded {
  CardMachine machine;
  FakeScheduler scheduler;
  PlayerState state;
  int result = 0;
};

// The module is taken by non-const reference because loading can decode its samples in place;
// tests compare the caller's bytes afterwards.
void load(Loaded& loaded, std::vector<std::uint8_t>& module, std::int32_t port = find_card) {
  loaded.result = player_load(loaded.state, loaded.machine, loaded.scheduler, module.data(),
                              static_cast<std::uint32_t>(module.size()), "test.mxm", 65536, port);
}

// Loading turns the deltas into values inside the module and clears the flag. If the flag stayed
// set, a second load would sum the sums: deltas 10, 246 decode to 10, 0, and decoding those again
// would give 10, 10.
TEST(MxmLoad, DeltaCodedModuleLoadedTwiceUploadsTheSameSamples) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  song.delta_coded = true;
  std::vector<std::uint8_t> module = written(song);
  const std::uint32_t block = load_u32(&module[mxm::sample_block_at]);
  ASSERT_TRUE(module[mxm::flags_at] & mxm::flag_delta_coded);

  Loaded first;
  load(first, module);
  ASSERT_EQ(first.result, 1);
  EXPECT_FALSE(module[mxm::flags_at] & mxm::flag_delta_coded);
  const std::vector<std::int16_t>& values = song.instruments[0].samples[0].values;
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(static_cast<std::int8_t>(module[block + i]), values[i]) << "value " << i;

  // A new machine with its own card memory, so a match can only come from what this second load
  // uploaded.
  Loaded second;
  load(second, module);
  ASSERT_EQ(second.result, 1);
  EXPECT_TRUE(std::equal(first.machine.card_memory.begin(), first.machine.card_memory.begin() + 64,
                         second.machine.card_memory.begin()));
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(static_cast<std::int8_t>(second.machine.card_memory[i]), values[i]) << "value " << i;
}

// Sums wrap at their own width: 10 + 246 = 256 is 0 in 8 bits, then 5, and 0x0010 + 0xFFF0 is 0 in
// 16 bits. The 16-bit sum must start from zero; carrying on from the 8-bit part's 5 would make its
// first value 0x0015.
TEST(MxmLoad, DeltaDecodingKeeps8And16BitSumsApart) {
  std::uint8_t block[8] = {10, 246, 5, 0, 0x10, 0x00, 0xF0, 0xFF};  // 8-bit: 10, -10, 5; pad; 16-bit: 16, -16
  // The 4 counts 8-bit values including the pad, which places the 16-bit part at byte 4; the 2
  // counts 16-bit values, not bytes.
  mxm::delta_decode(block, 4, 2);
  EXPECT_EQ(block[0], 10);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 5);
  EXPECT_EQ(platform::load_u16(block + 4), 0x0010);
  EXPECT_EQ(platform::load_u16(block + 6), 0x0000);
}

TEST(MxmLoad, OnlyWhole16ByteUnitsReachTheCard) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  song.delta_coded = false;
  std::vector<std::uint8_t> module = written(song);
  // Make the block 100 bytes: the 8-bit count is all the header says about its length.
  platform::store_u32(&module[mxm::sample8_count_at], 100);
  // The file has to grow with the count, or the block would reach past its end and the load would
  // be refused before any upload.
  module.resize(load_u32(&module[mxm::sample_block_at]) + 100, 0x55);
  Loaded loaded;
  load(loaded, module);
  ASSERT_EQ(loaded.result, 1);
  int data_writes = 0;
  int units = 0;
  for (const music_test::PortAccess& a : loaded.machine.accesses) {
    if (a.write && a.port == 0x220 + 0x107) ++data_writes;
    // The machine's log also holds entries at port 0 that are not card accesses; one marked 'D' is
    // expected for each uploaded unit.
    if (a.port == 0 && a.value == 'D') ++units;
  }
  // 100 bytes hold 6 whole units, 96 bytes; the last 4 are not sent.
  EXPECT_EQ(data_writes, 96);
  EXPECT_EQ(units, 6);
  // Back at zero, the depth shows that every disabling of interrupts was matched by an enabling.
  EXPECT_EQ(loaded.machine.interrupt_depth, 0);
}

// One high address per unit is enough because the upload starts at 0 in steps of 16: the low 16
// bits wrap only at multiples of 65536, which are always the start of a unit.
TEST(MxmLoad, UploadSetsTheHighAddressOncePerUnitAndTheLowOneBeforeEveryByte) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  std::vector<std::uint8_t> module = written(song);
  Loaded loaded;
  load(loaded, module);
  const auto highs = loaded.machine.writes_of(0x44);
  const auto lows = loaded.machine.writes_of(0x43);
  ASSERT_EQ(highs.size(), 4u);  // 64 bytes
  ASSERT_EQ(lows.size(), 64u);
  for (std::uint16_t i = 0; i < 64; ++i) EXPECT_EQ(lows[i].value, i);
}

// Having no card is not a failure: the load returns 1 and a `card_port` of 0 records the absence.
// The log holds reads as well as writes, so its being empty means that no port was even read.
TEST(MxmLoad, WithoutACardNothingIsWrittenAndTheModuleIsStillTaken) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  std::vector<std::uint8_t> module = written(song);
  Loaded loaded;
  loaded.machine = CardMachine("");
  load(loaded, module);
  EXPECT_EQ(loaded.result, 1);
  EXPECT_EQ(loaded.state.card_port, 0);
  EXPECT_TRUE(loaded.machine.accesses.empty());
}

// Each case breaks one limit of a sound module; player_load must refuse it with a message that
// names the module and the fault, and touch neither the card nor the samples.
TEST(MxmLoad, RefusesEveryBrokenLimitWithOneLineNamingTheModule) {
  struct Case {
    const char* fault;  // a part of the message
    std::function<void(std::vector<std::uint8_t>&)> breaks;
  };
  // These helpers look up positions in the module they are given, so a case must ask for them
  // before it overwrites the table entry they read.
  auto u32 = [](std::vector<std::uint8_t>& m, std::size_t at, std::uint32_t v) { platform::store_u32(&m[at], v); };
  auto instrument = [](std::vector<std::uint8_t>& m) { return load_u32(&m[mxm::instrument_table_at]); };
  auto sample = [&](std::vector<std::uint8_t>& m) { return instrument(m) + mxm::instrument_bytes; };
  auto pattern = [](std::vector<std::uint8_t>& m) { return load_u32(&m[mxm::pattern_table_at]); };
  // The values break one limit at a time. With two channels, 0x22 names channel 2, the first one
  // too many; a sample end of 200 lies past the 64-byte block; a start of 70 lies behind its own
  // end. Each text must match the message, so a module refused for some other reason fails the
  // test.
  const Case cases[] = {
      {"not an MXM module", [](auto& m) { m[3] = '!'; }},
      {"header cut short", [](auto& m) { m.resize(1000); }},
      {"song length", [&](auto& m) { u32(m, mxm::song_length_at, 0); }},
      {"restart position", [&](auto& m) { u32(m, mxm::restart_at, 1); }},
      {"channel count", [&](auto& m) { u32(m, mxm::channel_count_at, 33); }},
      {"instrument count", [&](auto& m) { u32(m, mxm::instrument_count_at, 129); }},
      {"initial speed", [](auto& m) { m[mxm::speed_at] = 0; }},
      {"initial tempo", [](auto& m) { m[mxm::tempo_at] = 31; }},
      {"order table", [](auto& m) { m[mxm::orders_at] = 1; }},
      {"pitch bounds", [&](auto& m) { u32(m, mxm::pitch_low_at, 30000); }},
      {"sample block outside", [&](auto& m) { u32(m, mxm::sample8_count_at, 1u << 24); }},
      {"pattern outside", [&](auto& m) { u32(m, mxm::pattern_table_at, 0xFFFFFF00u); }},
      {"row count", [&](auto& m) { u32(m, pattern(m), 0); }},
      {"channel past the channel count", [&](auto& m) { m[pattern(m) + 4] = 0x22; }},
      {"increasing channel order", [&](auto& m) {
         // These three bytes replace the row's packed note entry, 0x20, 49, 1. The fault is met at
         // the third, where channel 0 appears again.
         const std::uint32_t at = pattern(m) + 4;
         m[at] = 0x40;  // channel 0 volume 0x20, then channel 0 again
         m[at + 1] = 0x20;
         m[at + 2] = 0x40;
       }},
      {"note above 97", [&](auto& m) { m[pattern(m) + 5] = 98; }},
      {"instrument outside", [&](auto& m) { u32(m, mxm::instrument_table_at, 8); }},
      {"missing sample", [&](auto& m) { m[instrument(m) + mxm::note_map_at + 40] = 1; }},
      {"envelope", [&](auto& m) { m[instrument(m) + mxm::volume_envelope_at] = 12; }},
      {"sample outside", [&](auto& m) { mxm::store_u24(&m[sample(m) + mxm::sample_end_at], 200); }},
      {"out of order", [&](auto& m) { mxm::store_u24(&m[sample(m) + mxm::sample_start_at], 70); }},
      {"voice mode", [&](auto& m) { m[sample(m) + mxm::sample_mode_at] = 0x20; }},
  };
  for (const Case& c : cases) {
    MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0, 0}, MxmCell{}});
    song.channel_count = 2;
    // Cells are stored row by row, so two rows of two channels need four. The note stays in row 0,
    // channel 0, where the pattern cases expect its bytes.
    song.patterns[0].cells.resize(4);
    // Delta coding gives the final comparison its force: had the samples been decoded before the
    // refusal, the module's bytes would have changed.
    song.delta_coded = true;
    std::vector<std::uint8_t> module = written(song);
    c.breaks(module);
    // Copied after the break, so the comparison shows only what the load itself changed.
    const std::vector<std::uint8_t> before = module;
    Loaded loaded;
    load(loaded, module);
    EXPECT_EQ(loaded.result, 0) << c.fault;
    EXPECT_NE(loaded.machine.console.find("test.mxm"), std::string::npos) << c.fault;
    EXPECT_NE(loaded.machine.console.find(c.fault), std::string::npos) << c.fault << ": " << loaded.machine.console;
    EXPECT_EQ(std::count(loaded.machine.console.begin(), loaded.machine.console.end(), '\n'), 1) << c.fault;
    // The card is already found when the module is refused, yet no port has been accessed:
    // checking comes before any upload.
    EXPECT_EQ(loaded.state.card_port, 0x220) << c.fault;
    EXPECT_TRUE(loaded.machine.accesses.empty()) << c.fault;
    EXPECT_EQ(module, before) << c.fault << ": the samples were decoded";
  }
}

// The load lets this through, unlike a note above 97, so playback cannot take a loaded pattern as
// proof that the instrument it names exists.
TEST(MxmLoad, AnInstrumentNumberAboveTheCountIsNotAFault) {
  MxmSong song = music_test::one_channel_song({MxmCell{49, 9, 0, 0, 0}});
  std::vector<std::uint8_t> module = written(song);
  Loaded loaded;
  load(loaded, module);
  EXPECT_EQ(loaded.result, 1);
}

}  // namespace
