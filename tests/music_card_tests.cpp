// The card driver at register level: finding the card, the reset, the volume curve, frequency
// values, volume ramps and the per-tick voice update, checked on the recorded port traffic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "music/card_driver.h"
#include "music/mxm_format.h"
#include "music/pitch.h"
#include "music/player.h"
#include "music/player_tables.h"
#include "music/player_tick.h"
#include "music_test_support.h"

namespace {

using namespace music;
using music_test::CardMachine;
using music_test::FakeScheduler;
using music_test::RegisterWrite;

// Builds a DOS environment block: strings that each end in a zero byte, then one more zero as the
// empty string that closes the list. The program path behind it contains the text of a valid
// setting, so a search that ran past the list and matched anywhere would report 0x240 where 0 is
// expected.
std::vector<std::uint8_t> environment(std::initializer_list<const char*> strings) {
  std::vector<std::uint8_t> block;
  for (const char* s : strings) {
    block.insert(block.end(), s, s + std::strlen(s));
    block.push_back(0);
  }
  block.push_back(0);
  block.push_back(1);  // the word 1 and the program path follow the empty string
  block.push_back(0);
  for (char c : std::string("C:\\ULTRASND=240,")) block.push_back(static_cast<std::uint8_t>(c));
  block.push_back(0);
  return block;
}

// The port is made from the one digit between the 2 and the closing 0 and comma: 220 gives 0x200 +
// 2 * 16 = 0x220. The first setting decides, so the later 260 has no effect. A result of 0 means
// that no port was found.
TEST(CardDriver, FindsThePortInTheFirstUltrasndSettingOfTheEnvironment) {
  struct Case {
    std::vector<std::uint8_t> block;
    std::uint16_t port;
  };
  const Case cases[] = {
      {environment({"PATH=C:\\", "ULTRASND=240,1,1,5,5"}), 0x240},
      {environment({"ULTRASND=220,1,1,11,7", "ULTRASND=260,1,1,5,5"}), 0x220},
      {environment({"ULTRASND=2A0,1"}), 0},    // not a digit
      {environment({"ULTRASND=241,1"}), 0},    // no "0," after the digit
      {environment({"ULTRASND=24"}), 0},       // cut short
      {environment({"XULTRASND=240,1"}), 0},   // the setting must start the string
      {environment({"PATH=C:\\"}), 0},         // and the program path does not count
      {environment({}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(card::find_port(c.block), c.port);
}

// Each doubling of the linear volume adds 0x1000, and the values between fill the step evenly: 3
// is 1.5 * 2, so it gets 0x8000 + 0x0800. Entry 255 is 128 * 1.9921875, which gives 0xE000 +
// 0x0FE0. Zero has no logarithm and is a separate case.
TEST(CardDriver, VolumeTableFollowsTheCardsLogarithmicCurve) {
  std::array<std::uint16_t, 257> table{};
  build_volume_table(table);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 0x7000);
  EXPECT_EQ(table[2], 0x8000);
  EXPECT_EQ(table[3], 0x8800);
  EXPECT_EQ(table[128], 0xE000);
  EXPECT_EQ(table[255], 0xEFE0);
  EXPECT_EQ(table[256], 0xEFFF);
  // Entry 256 would reach 0xF000 on the curve and is held at 0xEFFF, which must still lie above
  // entry 255.
  for (int i = 1; i < 257; ++i) EXPECT_GT(table[i], table[i - 1]) << "entry " << i;
}

// The first argument chooses the linear table, where 3072 units make an octave and a smaller pitch
// sounds higher; otherwise the pitch is an Amiga period. More active voices lower the card's
// output rate, so the same note needs a larger value: 194 at 14 voices, 220 at 16.
TEST(CardDriver, FrequencyValuesForBothTablesScaleWithTheVoiceCount) {
  // 8363 Hz at 14 voices (44100 a second) is 194.
  EXPECT_EQ(frequency_value(true, 0, 14), 194);
  EXPECT_EQ(frequency_value(false, 6848, 14), 194);
  EXPECT_EQ(frequency_value(false, 6848, 16), 220);   // 221.8 with bit 0 cleared
  EXPECT_EQ(frequency_value(false, 107, 14), 12420);  // the Amiga bound
  for (std::int32_t pitch : {-18432, -3072, -1000, 0, 1, 255, 3072, 12288, 24576}) {
    for (std::uint32_t voices : {14u, 16u, 32u}) {
      const double exact = 6848.0 * std::pow(2.0, -pitch / 3072.0) * voices / 494.0;
      const int value = frequency_value(true, pitch, voices);
      EXPECT_EQ(value & 1, 0);
      // The allowance of 2 covers the dropped fraction and the cleared bit 0; the 0.1 percent
      // covers rounding in the octave calculation.
      EXPECT_NEAR(value, exact, 2.0 + exact * 0.001) << "pitch " << pitch << ", voices " << voices;
    }
  }
  // Periods need only integer arithmetic, so the result must match exactly: period 27392 gives
  // 3037728 / 27392 = 110, which is already even.
  for (std::int32_t period : {107, 1712, 6848, 27392, 438272}) {
    EXPECT_EQ(frequency_value(false, period, 32), (94929 * 32 / period) & ~1) << "period " << period;
  }
}

// A semitone is 256 linear units, counted down from 12288 at note 1, so note 49 lands on 12288 -
// 48 * 256 = 0. The last argument raises the note in the same units. With the Amiga table an
// octave halves the period: 6848 at note 49, 3424 at note 61.
TEST(CardDriver, NotePitchesMatchTheTablesDefinition) {
  EXPECT_EQ(note_pitch(true, 49, 0), 0);
  EXPECT_EQ(note_pitch(true, 1, 0), 12288);
  EXPECT_EQ(note_pitch(true, 49, 256 * 12), -3072);
  EXPECT_EQ(note_pitch(false, 49, 0), 6848);
  EXPECT_EQ(note_pitch(false, 61, 0), 3424);
  EXPECT_EQ(note_pitch(false, 1, 0), 6848 * 16);
  // The offset of 100 lies between two semitones, so a lookup of whole semitones alone would miss
  // the tolerance.
  for (int note = 1; note <= 96; note += 5) {
    const double exact = 6848.0 * std::pow(2.0, (12288.0 - 256.0 * (note - 1) - 100) / 3072.0);
    EXPECT_NEAR(note_pitch(false, note, 100), exact, 1.0 + exact * 0.0005) << "note " << note;
  }
}

// The active voice register gets 0xC0 plus the count less one, after the count is raised to at
// least 14: 8 and 14 both give 0xC0 + 13 = 0xCD. All 32 voices are silenced whatever that count
// is.
TEST(CardDriver, ResetStopsAll32VoicesAndRunsAtLeast14) {
  struct Case {
    std::uint32_t voices;
    std::uint16_t active;
  };
  for (Case c : {Case{8, 0xCD}, Case{14, 0xCD}, Case{16, 0xCF}, Case{32, 0xDF}}) {
    CardMachine machine;
    card::reset(machine, 0x220, c.voices);
    const auto writes = machine.register_writes();
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], (RegisterWrite{0, 0x4C, 0}));
    EXPECT_EQ(writes[1], (RegisterWrite{0, 0x4C, 1}));
    EXPECT_EQ(writes[2], (RegisterWrite{0, 0x0E, c.active}));
    EXPECT_EQ(writes.back(), (RegisterWrite{31, 0x4C, 7}));
    for (std::uint8_t voice = 0; voice < 32; ++voice) {
      // The volume goes to zero first, then the voice and its ramp are stopped. Both control
      // registers are written twice because the card can change them itself while a write is under
      // way.
      const std::vector<RegisterWrite> expected = {{voice, 0x09, 0},    {voice, 0x00, 3}, {voice, 0x00, 3},
                                                   {voice, 0x0D, 3},    {voice, 0x0D, 3}, {voice, 0x06, 0x3F}};
      // Three global writes come first and then six per voice, so voice 2 owns entries 15 to 20.
      const std::vector<RegisterWrite> got(writes.begin() + 3 + 6 * voice, writes.begin() + 9 + 6 * voice);
      EXPECT_EQ(got, expected) << "voice " << int(voice);
    }
    EXPECT_EQ(machine.accesses.back().port, 0x220);
    EXPECT_EQ(machine.accesses.back().value, 8);
  }
}

// The lower bound always goes to register 0x07 and the upper one to 0x08, as high bytes; bit 0x40
// of the ramp control tells the direction. Both bounds are kept within 0x1000 to 0xFC00. An
// unchanged volume causes no write.
TEST(CardDriver, SmallVolumeStepsAreWrittenAndLargeOnesRamp) {
  struct Case {
    std::uint16_t from, to;
    std::vector<RegisterWrite> writes;
  };
  const Case cases[] = {
      {0x7000, 0x7000, {}},
      {0x7000, 0x7800, {{0, 0x09, 0x7800}}},
      {0x7000, 0xE000, {{0, 0x07, 0x70}, {0, 0x08, 0xE0}, {0, 0x0D, 0x00}, {0, 0x0D, 0x00}}},
      {0xE000, 0x7000, {{0, 0x07, 0x70}, {0, 0x08, 0xE0}, {0, 0x0D, 0x40}, {0, 0x0D, 0x40}}},
      {0x0000, 0xEFFF, {{0, 0x07, 0x10}, {0, 0x08, 0xEF}, {0, 0x0D, 0x00}, {0, 0x0D, 0x00}}},  // raised to 0x1000
      {0xFFFF, 0x2000, {{0, 0x07, 0x20}, {0, 0x08, 0xFC}, {0, 0x0D, 0x40}, {0, 0x0D, 0x40}}},  // lowered to 0xFC00
  };
  for (const Case& c : cases) {
    CardMachine machine;
    // set_volume takes its starting point from the card's current volume register, so the test
    // presets it there.
    machine.registers[0][0x09] = c.from;
    card::set_volume(machine, 0x220, c.to);
    EXPECT_EQ(machine.register_writes(), c.writes) << std::hex << c.from << " to " << c.to;
  }
}

// A loaded and started one-channel module on the recording card.
struct Playing {
  // The player state goes on using the machine and scheduler it was loaded with: later calls take
  // only the state, yet their effects show here. A Playing must therefore stay at the address
  // where it was built.
  CardMachine machine;
  FakeScheduler scheduler;
  PlayerState state;
  std::vector<std::uint8_t> module;

  explicit Playing(const MxmSong& song) {
    module = write_mxm(song).bytes;
    // This has to be EXPECT, since an ASSERT returns from the function and cannot stand in a
    // constructor.
    EXPECT_EQ(player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "t",
                          65536, find_card),
              1);
    player_start(state, 0);
    // Drops the traffic of loading and starting, so that a test sees only what it causes itself.
    machine.accesses.clear();
  }
  std::uint32_t sample_record() const {
    return platform::load_u32(&module[mxm::instrument_table_at]) + mxm::instrument_bytes;
  }
};

// music_tick only marks the note as pending; update_voices carries it to the card. The old sound
// is faded before the bounds and position change, since a jump at full volume would click. The end
// is 63 << 9 because 64 values end at index 63 and positions have 9 fraction bits.
TEST(CardDriver, ANewNoteStopsAndRampsTheVoiceDownBeforeItStartsAgain) {
  MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0, 0}});
  song.instruments[0].samples[0].loop = MxmLoop::none;
  Playing playing(song);
  music_tick(playing.state);  // reads the row
  playing.machine.accesses.clear();
  card::update_voices(playing.state);
  const auto writes = playing.machine.register_writes();
  const std::vector<RegisterWrite> expected = {
      {0, 0x00, 0x03}, {0, 0x00, 0x03},                                    // stop
      {0, 0x07, 0x04}, {0, 0x08, 0xFC}, {0, 0x0D, 0x40}, {0, 0x0D, 0x40},  // fast ramp down
      {0, 0x02, 0},    {0, 0x03, 0},                                       // loop start 0
      {0, 0x04, 0},    {0, 0x05, 63 << 9},                                 // end: the last value
      {0, 0x0A, 0},    {0, 0x0B, 0},                                       // position 0
      {0, 0x00, 0x00},                                                     // start, one-shot
      {0, 0x0C, 8},    {0, 0x01, 194}, {0, 0x07, 0x10}, {0, 0x08, 0xEF}, {0, 0x0D, 0x00}, {0, 0x0D, 0x00},
  };
  EXPECT_EQ(writes, expected);
  // The update must consume both requests, or the next one would strike the note again.
  EXPECT_FALSE(playing.state.channels[0].restart_pending);
  EXPECT_FALSE(playing.state.channels[0].start_pending);
}

// The driver learns of the end from bit 0 of the voice control register, read back from the card.
// Balance, frequency and volume are then left alone, and only the fast ramp down is written.
TEST(CardDriver, AVoiceWhoseOneShotEndedIsRampedDownInsteadOfGivenAVolume) {
  MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0, 0}});
  Playing playing(song);
  music_tick(playing.state);
  card::update_voices(playing.state);
  playing.machine.registers[0][0x00] |= 0x01;  // the card stopped the voice at the sample's end
  playing.machine.accesses.clear();
  card::update_voices(playing.state);
  const std::vector<RegisterWrite> expected = {{0, 0x07, 0x04}, {0, 0x08, 0xFC}, {0, 0x0D, 0x40}, {0, 0x0D, 0x40}};
  EXPECT_EQ(playing.machine.register_writes(), expected);
}

// Parameter 1 means 256 values, far past the loop end at 64. The start is held at 63; unheld, 256
// << 9 would leave 0 in this low half of the position.
TEST(CardDriver, AStartOffsetPastTheEndStartsOneValueBeforeIt) {
  MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0x09, 0x01}});  // offset 256 of 64 values
  Playing playing(song);
  music_tick(playing.state);
  card::update_voices(playing.state);
  const auto positions = playing.machine.writes_of(0x0B);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].value, static_cast<std::uint16_t>(63u << 9));  // a looped sample ends at 64
}

// The test needs the poll count to match exactly: the update must end even when the card never
// reports a finished ramp, and without exceeding the shared budget.
TEST(CardDriver, TheRampWaitGivesUpOnARampThatNeverEnds) {
  MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0, 0}}, 6, 4);
  Playing playing(song);
  playing.machine.ramps_finish = false;
  music_tick(playing.state);
  card::update_voices(playing.state);
  // One budget for the whole update, however many channels wait.
  EXPECT_EQ(playing.machine.ramp_polls, card::ramp_wait_polls);
}

// Playing is not used here because it discards the start's traffic, which holds the voice count.
// With 32 voices, 6848 * 32 / 494 is 443.6, and clearing bit 0 of 443 gives 442.
TEST(CardDriver, ModulesOfFewChannelsStillRunFourteenVoices) {
  struct Case {
    std::uint32_t channels;
    std::uint16_t active;
    std::uint16_t frequency;  // of C-4 with no pitch offset
  };
  for (Case c : {Case{8, 0xCD, 194}, Case{16, 0xCF, 220}, Case{32, 0xDF, 442}}) {
    MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0, 0}}, 6, c.channels);
    CardMachine machine;
    FakeScheduler scheduler;
    PlayerState state;
    std::vector<std::uint8_t> module = write_mxm(song).bytes;
    ASSERT_EQ(player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "t",
                          65536, find_card),
              1);
    player_start(state, 0);
    EXPECT_EQ(machine.writes_of(0x0E).at(0).value, c.active) << c.channels;
    EXPECT_EQ(machine.accesses.back().value, 9) << "mix control after the reset";
    music_tick(state);
    machine.accesses.clear();
    card::update_voices(state);
    EXPECT_EQ(machine.writes_of(0x01).at(0).value, c.frequency) << c.channels;
  }
}

// The module ran 16 voices, so 0xCD shows that stopping goes back to 14 instead of keeping the
// module's count.
TEST(CardDriver, StopResetsForFourteenVoicesAndCanBeRepeated) {
  MxmSong song = music_test::one_channel_song({MxmCell{49, 1, 0, 0, 0}}, 6, 16);
  Playing playing(song);
  // The second pass stops a player that is already stopped and must produce the same result.
  for (int i = 0; i < 2; ++i) {
    playing.machine.accesses.clear();
    player_stop(playing.state);
    EXPECT_FALSE(playing.scheduler.enabled);
    EXPECT_EQ(playing.machine.writes_of(0x0E).at(0).value, 0xCD);
    EXPECT_EQ(playing.machine.accesses.back().value, 8);
  }
}

}  // namespace
