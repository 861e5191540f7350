// forge's three music modules: their structure as the demo's player expects it, samples that
// loop and end without clicks, a mix through the player and the software card that stays below
// full scale while every piece is heard, and the bytes pinned.
//
// The rendered mixes are left in test-scratch/forge_modules_mix/*.wav for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "music/mxm_check.h"
#include "music/mxm_format.h"
#include "music/player.h"
#include "music_test_support.h"
#include "platform/gf1/card.h"
#include "platform/integer.h"
#include "platform/wav_file.h"
#include "test_support.h"

namespace {

using platform::load_u16;
using platform::load_u32;

struct ModuleFacts {
  const char* file;
  std::uint32_t channels;
  std::uint32_t patterns;
  std::uint32_t instruments;
  std::uint32_t song_length;
  std::uint8_t speed;
  std::uint8_t tempo;
  bool linear_table;
  std::uint32_t sample_values;
  std::uint32_t short_patterns;  // patterns of 16 rows, and as many of 48; the rest have 64
  double seconds_to_render;
  std::uint64_t hash;  // FNV-1a of the file
};

constexpr ModuleFacts modules[] = {
    {"morceau1.mxm", 8, 1, 4, 1, 14, 125, true, 125824, 0, 40, 0x25fb3df027bc5bfd},
    {"morceau2.mxm", 16, 5, 5, 6, 6, 125, false, 26448, 0, 48, 0x6eb3505af4ea612c},
    {"codasong.mxm", 14, 29, 17, 46, 3, 200, true, 219872, 1, 112, 0x30f7781b3fbc3e81},
};

void PrintTo(const ModuleFacts& facts, std::ostream* out) { *out << facts.file; }

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// forge runs once for each test process (it makes the pictures too, which takes a moment), in a
// folder of the process's own, so that processes running in parallel never share one.
class ForgedModules : public ::testing::TestWithParam<ModuleFacts> {
 public:
  static void SetUpTestSuite() {
    dir() = test_support::scratch_dir("forge_modules_" + std::to_string(getpid()));
    const std::string command = std::string(ZEPHYRA_BINARY_DIR "/tools/forge/forge data ") + dir() + " >/dev/null 2>&1";
    status() = std::system(command.c_str());
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir()); }
  void SetUp() override { ASSERT_EQ(status(), 0) << "forge data failed"; }

  static std::string& dir() {
    static std::string d;
    return d;
  }
  static int& status() {
    static int s = -1;
    return s;
  }
  std::vector<std::uint8_t> module() const { return read_file(dir() + "/" + GetParam().file); }
};

const std::uint8_t* instrument_at(const std::vector<std::uint8_t>& m, std::uint32_t i) {
  return m.data() + load_u32(&m[music::mxm::instrument_table_at + 4 * i]);
}

TEST_P(ForgedModules, HeaderHoldsTheStoredModulesValues) {
  const ModuleFacts& facts = GetParam();
  const std::vector<std::uint8_t> m = module();
  ASSERT_GT(m.size(), music::mxm::header_bytes);
  ASSERT_EQ(music::find_module_fault(m.data(), static_cast<std::uint32_t>(m.size())), nullptr);
  EXPECT_EQ(load_u32(&m[music::mxm::channel_count_at]), facts.channels);
  EXPECT_EQ(load_u32(&m[music::mxm::pattern_count_at]), facts.patterns);
  EXPECT_EQ(load_u32(&m[music::mxm::instrument_count_at]), facts.instruments);
  EXPECT_EQ(load_u32(&m[music::mxm::song_length_at]), facts.song_length);
  EXPECT_EQ(m[music::mxm::speed_at], facts.speed);
  EXPECT_EQ(m[music::mxm::tempo_at], facts.tempo);
  const std::uint8_t flags = m[music::mxm::flags_at];
  EXPECT_EQ((flags & music::mxm::flag_linear_table) != 0, facts.linear_table);
  EXPECT_NE(flags & music::mxm::flag_delta_coded, 0);
  EXPECT_EQ(load_u32(&m[music::mxm::sample8_count_at]), facts.sample_values);
  EXPECT_EQ(load_u32(&m[music::mxm::sample16_count_at]), 0u);
  const auto pitch_low = static_cast<std::int32_t>(load_u32(&m[music::mxm::pitch_low_at]));
  const auto pitch_high = static_cast<std::int32_t>(load_u32(&m[music::mxm::pitch_high_at]));
  EXPECT_EQ(pitch_low, facts.linear_table ? music::linear_pitch_low : music::amiga_pitch_low);
  EXPECT_EQ(pitch_high, facts.linear_table ? music::linear_pitch_high : music::amiga_pitch_high);
  // The sample block ends the file.
  EXPECT_EQ(load_u32(&m[music::mxm::sample_block_at]) + facts.sample_values, m.size());
  for (std::size_t c = 0; c < 32; ++c) EXPECT_EQ(m[music::mxm::panning_at + c], 128) << "channel " << c;
}

TEST_P(ForgedModules, PatternsHave64RowsSaveTheFinalesOneOf16AndOneOf48) {
  const ModuleFacts& facts = GetParam();
  const std::vector<std::uint8_t> m = module();
  std::uint32_t rows16 = 0, rows48 = 0, rows64 = 0;
  for (std::uint32_t p = 0; p < facts.patterns; ++p) {
    const std::uint32_t rows = load_u32(&m[load_u32(&m[music::mxm::pattern_table_at + 4 * p])]);
    rows16 += rows == 16;
    rows48 += rows == 48;
    rows64 += rows == 64;
  }
  EXPECT_EQ(rows16, facts.short_patterns);
  EXPECT_EQ(rows48, facts.short_patterns);
  EXPECT_EQ(rows64, facts.patterns - 2 * facts.short_patterns);
  // Every pattern is played somewhere in the song.
  std::vector<bool> played(facts.patterns, false);
  for (std::uint32_t o = 0; o < facts.song_length; ++o) played.at(m[music::mxm::orders_at + o]) = true;
  for (std::uint32_t p = 0; p < facts.patterns; ++p) EXPECT_TRUE(played[p]) << "pattern " << p;
}

TEST_P(ForgedModules, EveryInstrumentIsOneEightBitSampleForEveryNote) {
  const ModuleFacts& facts = GetParam();
  const std::vector<std::uint8_t> m = module();
  std::uint32_t next_address = 0;
  for (std::uint32_t i = 0; i < facts.instruments; ++i) {
    const std::uint8_t* instrument = instrument_at(m, i);
    ASSERT_EQ(load_u32(instrument + music::mxm::sample_count_at), 1u) << "instrument " << i + 1;
    for (std::size_t n = 0; n < 96; ++n) EXPECT_EQ(instrument[music::mxm::note_map_at + n], 0) << "note " << n + 1;
    // No envelopes and no fade: a key-off ends a note at once.
    EXPECT_EQ(load_u16(instrument + music::mxm::fadeout_at), 65535);
    const std::uint8_t* volume = instrument + music::mxm::volume_envelope_at;
    const std::uint8_t* panning = instrument + music::mxm::panning_envelope_at;
    EXPECT_EQ(volume[music::mxm::last_point_at], 0);
    EXPECT_EQ(load_u16(volume + music::mxm::points_at + 2), 64);
    EXPECT_EQ(panning[music::mxm::last_point_at], 0);
    EXPECT_EQ(load_u16(panning + music::mxm::points_at + 2), 32);
    const std::uint8_t* sample = instrument + music::mxm::instrument_bytes;
    EXPECT_EQ(sample[music::mxm::sample_mode_at] & music::mxm::mode_16bit, 0);
    // The samples lie one after the other, and together fill the block exactly.
    EXPECT_EQ(music::mxm::load_u24(sample + music::mxm::sample_start_at), next_address) << "instrument " << i + 1;
    const std::uint8_t* next_record = i + 1 < facts.instruments ? instrument_at(m, i + 1) : nullptr;
    next_address = next_record ? music::mxm::load_u24(next_record + music::mxm::instrument_bytes) : facts.sample_values;
  }
  const std::uint8_t* last = instrument_at(m, facts.instruments - 1) + music::mxm::instrument_bytes;
  const bool looped = last[music::mxm::sample_mode_at] & music::mxm::mode_loop;
  EXPECT_LE(music::mxm::load_u24(last + music::mxm::sample_end_at) + (looped ? 0 : 1), facts.sample_values);
}

// The decoded 8-bit values of the module's sample block.
std::vector<std::int8_t> decoded_samples(std::vector<std::uint8_t> m) {
  const std::uint32_t at = load_u32(&m[music::mxm::sample_block_at]);
  const std::uint32_t count = load_u32(&m[music::mxm::sample8_count_at]);
  music::mxm::delta_decode(m.data() + at, count, 0);
  return std::vector<std::int8_t>(m.begin() + at, m.begin() + at + count);
}

TEST_P(ForgedModules, LoopsJoinWithoutAJumpAndOneShotsEndInSilence) {
  const ModuleFacts& facts = GetParam();
  const std::vector<std::uint8_t> m = module();
  const std::vector<std::int8_t> values = decoded_samples(m);
  for (std::uint32_t i = 0; i < facts.instruments; ++i) {
    const std::uint8_t* sample = instrument_at(m, i) + music::mxm::instrument_bytes;
    const std::uint32_t loop = music::mxm::load_u24(sample + music::mxm::sample_loop_at);
    const std::uint32_t end = music::mxm::load_u24(sample + music::mxm::sample_end_at);
    if (sample[music::mxm::sample_mode_at] & music::mxm::mode_loop) {
      // The loop starts on a rising zero crossing, and its last value is the one just before its
      // first, so playing on from the loop's start continues the wave as it would have gone on.
      EXPECT_LT(values.at(loop - 1), 0) << "instrument " << i + 1;
      EXPECT_GE(values.at(loop), 0) << "instrument " << i + 1;
      EXPECT_LE(std::abs(values.at(end - 1) - values.at(loop - 1)), 3) << "instrument " << i + 1;
      EXPECT_GT(end - loop, 1000u) << "instrument " << i + 1;
    } else {
      EXPECT_LE(std::abs(values.at(end)), 2) << "instrument " << i + 1;
    }
  }
}

// The player on a machine whose sound ports reach the software card, driven by the 120 Hz
// scheduler rule, the card's output collected at 44100 Hz.
class CardRecorder : public music_test::CardMachine {
 public:
  platform::gf1::Card card;
  platform::MachineTime time = 0;

  void port_out8(std::uint16_t port, std::uint8_t value) override { card.write8(offset(port), value, time); }
  void port_out16(std::uint16_t port, std::uint16_t value) override { card.write16(offset(port), value, time); }
  std::uint8_t port_in8(std::uint16_t port) override { return card.read8(offset(port), time); }
  std::uint16_t port_in16(std::uint16_t port) override { return card.read16(offset(port), time); }
  void disable_interrupts() override {}
  void enable_interrupts() override {}
  platform::MachineTime now() const override { return time; }

 private:
  std::uint16_t offset(std::uint16_t port) const { return static_cast<std::uint16_t>(port - base); }
};

struct Mix {
  std::vector<std::int16_t> pcm;  // interleaved left, right
  int peak = 0;
  double rms = 0;
};

Mix render(std::vector<std::uint8_t> m, double seconds) {
  CardRecorder machine;
  music_test::FakeScheduler scheduler;
  const auto owned_state = std::make_unique<music::PlayerState>();  // 16 KB: kept off the stack
  music::PlayerState& state = *owned_state;
  EXPECT_EQ(music::player_load(state, machine, scheduler, m.data(), static_cast<std::uint32_t>(m.size()), "forged",
                               music::default_longest_period, music::find_card),
            1);
  EXPECT_NE(state.card_port, 0);
  music::player_start(state, 0);
  Mix mix;
  constexpr platform::MachineTime clocks_per_interrupt = 9943;
  const auto interrupts = static_cast<std::uint64_t>(seconds * 1193181 / clocks_per_interrupt);
  for (std::uint64_t k = 0; k < interrupts; ++k) {
    machine.time += clocks_per_interrupt;
    scheduler.run(1);
    machine.card.advance_to(machine.time);
    machine.card.take_output(mix.pcm);
  }
  double sum = 0;
  for (std::int16_t v : mix.pcm) {
    mix.peak = std::max(mix.peak, std::abs(static_cast<int>(v)));
    sum += static_cast<double>(v) * v;
  }
  mix.rms = mix.pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(mix.pcm.size()));
  return mix;
}

TEST_P(ForgedModules, ThePlayerTakesItAndItsMixThroughTheCardIsHeardBelowFullScale) {
  const ModuleFacts& facts = GetParam();
  const Mix mix = render(module(), facts.seconds_to_render);
  EXPECT_LT(mix.peak, 29000) << "the loudest moment leaves no headroom";
  EXPECT_GT(mix.rms, 1500) << "too quiet to carry a scene";

  platform::WavFile wav;
  std::string error;
  // Kept after the run, one file per module, for a look at their spectrograms.
  const std::filesystem::path mixes = std::filesystem::path(ZEPHYRA_BINARY_DIR) / "test-scratch" / "forge_modules_mix";
  std::filesystem::create_directories(mixes);
  const std::string name = facts.file;
  const std::string path = (mixes / (name.substr(0, name.find('.')) + ".wav")).string();
  ASSERT_TRUE(wav.open(path, error)) << error;
  wav.append(mix.pcm.data(), mix.pcm.size() / 2);
  EXPECT_TRUE(wav.close());
  std::printf("%s: peak %d, rms %.0f, %s\n", facts.file, mix.peak, mix.rms, path.c_str());
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// The modules are part of the demo: a change of a single sample value or note shows here, and
// the same bytes must come out of every compiler and machine.
TEST_P(ForgedModules, BytesAreThePinnedOnes) {
  EXPECT_EQ(fnv1a(module()), GetParam().hash) << "now 0x" << std::hex << fnv1a(module());
}

INSTANTIATE_TEST_SUITE_P(Modules, ForgedModules, ::testing::ValuesIn(modules),
                         [](const ::testing::TestParamInfo<ModuleFacts>& info) {
                           const std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
