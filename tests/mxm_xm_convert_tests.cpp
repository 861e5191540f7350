// The XM converter on small XM files built here, field by field, and the xm2mxm tool's exits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>

#include "music/mxm_check.h"
#include "music/mxm_format.h"
#include "music/player.h"
#include "music/player_tick.h"
#include "music/xm_convert.h"
#include "music_test_support.h"
#include "platform/integer.h"
#include "test_support.h"

namespace {

using namespace music;

// Writes XM files: header, patterns of raw (unpacked) cells, instruments with samples.
struct XmBuilder {
  std::vector<std::uint8_t> out;
  void u8(int v) { out.push_back(static_cast<std::uint8_t>(v)); }
  void u16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(std::uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    u16(static_cast<int>(v >> 16));
  }
  void text(const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) u8(i < s.size() ? s[i] : 0);
  }
};

struct XmSample {
  explicit XmSample(std::vector<int> v = {}, bool wide = false, int loop = 0, std::uint32_t start = 0,
                    std::uint32_t length = 0)
      : values(std::move(v)), sixteen_bit(wide), loop_type(loop), loop_start(start), loop_length(length) {}
  std::vector<int> values;
  bool sixteen_bit = false;
  int loop_type = 0;  // 0 none, 1 forward, 2 ping-pong
  std::uint32_t loop_start = 0, loop_length = 0;  // in values
  int volume = 64, finetune = 0, panning = 128, relative_note = 0;
  // ADPCM-packed instead of delta-coded: the 16 deltas, then the 4-bit indices, two a byte, low
  // half first (values then only gives the count).
  std::vector<int> adpcm_table;
  std::vector<int> adpcm_indices;
};

struct XmInstrument {
  std::vector<XmSample> samples;
  std::vector<std::pair<int, int>> volume_points;  // absolute tick, value
  int volume_type = 0, sustain = 0, loop_start = 0, loop_end = 0;
  int vibrato_type = 0, sweep = 0, depth = 0, rate = 0, fadeout = 0;
  int note_map_all = 0;
};

void write_instrument_headers(XmBuilder& b, const XmInstrument& ins) {
  b.u32(263);
  b.text("ins", 22);
  b.u8(0);
  b.u16(static_cast<int>(ins.samples.size()));
  b.u32(40);
  for (int n = 0; n < 96; ++n) b.u8(ins.note_map_all > 0 && n >= 48 ? ins.note_map_all : 0);
  for (int p = 0; p < 12; ++p) {
    const bool used = p < static_cast<int>(ins.volume_points.size());
    b.u16(used ? ins.volume_points[p].first : 0);
    b.u16(used ? ins.volume_points[p].second : 0);
  }
  for (int p = 0; p < 12; ++p) b.u32(0);
  b.u8(static_cast<int>(ins.volume_points.size()));
  b.u8(0);
  b.u8(ins.sustain);
  b.u8(ins.loop_start);
  b.u8(ins.loop_end);
  b.u8(0);
  b.u8(0);
  b.u8(0);
  b.u8(ins.volume_type);
  b.u8(0);
  b.u8(ins.vibrato_type);
  b.u8(ins.sweep);
  b.u8(ins.depth);
  b.u8(ins.rate);
  b.u16(ins.fadeout);
  b.text("", 263 - 241);
  for (const XmSample& s : ins.samples) {
    const std::uint32_t unit = s.sixteen_bit ? 2 : 1;
    b.u32(static_cast<std::uint32_t>(s.values.size()) * unit);
    b.u32(s.loop_start * unit);
    b.u32(s.loop_length * unit);
    b.u8(s.volume);
    b.u8(s.finetune & 0xFF);
    b.u8(s.loop_type | (s.sixteen_bit ? 0x10 : 0));
    b.u8(s.panning);
    b.u8(s.relative_note & 0xFF);
    b.u8(s.adpcm_table.empty() ? 0 : 0xAD);
    b.text("smp", 22);
  }
}

void write_sample_data(XmBuilder& b, const XmInstrument& ins) {
  for (const XmSample& s : ins.samples) {
    if (!s.adpcm_table.empty()) {
      for (int d : s.adpcm_table) b.u8(d & 0xFF);
      for (std::size_t i = 0; i < s.adpcm_indices.size(); i += 2)
        b.u8(s.adpcm_indices[i] | (i + 1 < s.adpcm_indices.size() ? s.adpcm_indices[i + 1] << 4 : 0));
      continue;
    }
    int previous = 0;
    for (int v : s.values) {
      if (s.sixteen_bit) b.u16((v - previous) & 0xFFFF);
      else b.u8((v - previous) & 0xFF);
      previous = v;
    }
  }
}

// An XM file of one pattern, in the layout of its version: from 1.04 on the patterns come first
// and each instrument's sample data follows its headers; 1.02 and 1.03 put the instruments' headers
// first and all sample data last, and 1.02 keeps a pattern's row count, less one, in one byte.
std::vector<std::uint8_t> make_xm(int channels, bool linear, const std::vector<std::vector<std::array<int, 5>>>& rows,
                                  const std::vector<XmInstrument>& instruments, int version = 0x0104) {
  XmBuilder b;
  b.text("Extended Module: ", 17);
  b.text("test", 20);
  b.u8(0x1A);
  b.text("builder", 20);
  b.u16(version);
  b.u32(276);
  b.u16(1);  // song length
  b.u16(0);  // restart
  b.u16(channels);
  b.u16(1);  // patterns
  b.u16(static_cast<int>(instruments.size()));
  b.u16(linear ? 1 : 0);
  b.u16(5);    // speed
  b.u16(140);  // tempo
  b.text("", 256);
  // One pattern, unpacked cells.
  std::vector<std::uint8_t> data;
  for (const auto& row : rows)
    for (const auto& cell : row)
      for (int v : cell) data.push_back(static_cast<std::uint8_t>(v));
  XmBuilder pattern;
  if (version == 0x0102) {
    pattern.u32(8);
    pattern.u8(0);
    pattern.u8(static_cast<int>(rows.size()) - 1);
  } else {
    pattern.u32(9);
    pattern.u8(0);
    pattern.u16(static_cast<int>(rows.size()));
  }
  pattern.u16(static_cast<int>(data.size()));
  pattern.out.insert(pattern.out.end(), data.begin(), data.end());
  if (version >= 0x0104) {
    b.out.insert(b.out.end(), pattern.out.begin(), pattern.out.end());
    for (const XmInstrument& ins : instruments) {
      write_instrument_headers(b, ins);
      write_sample_data(b, ins);
    }
  } else {
    for (const XmInstrument& ins : instruments) write_instrument_headers(b, ins);
    b.out.insert(b.out.end(), pattern.out.begin(), pattern.out.end());
    for (const XmInstrument& ins : instruments) write_sample_data(b, ins);
  }
  return b.out;
}

std::vector<int> ramp(int count, int step) {
  std::vector<int> values(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = (i * step) % 200 - 100;
  return values;
}

bool loads(const std::vector<std::uint8_t>& module) {
  return find_module_fault(module.data(), static_cast<std::uint32_t>(module.size())) == nullptr;
}

TEST(XmConvert, CarriesHeaderPatternsAndEffects) {
  const std::vector<std::vector<std::array<int, 5>>> rows = {
      {{{49, 1, 0x30, 0x0E, 0x93}}, {{97, 0, 0, 0x0F, 0x20}}},  // E93 is 0x2D with 3
      {{{0, 0, 0, 0x0A, 0x0F}}, {{0, 0, 0, 0x24, 0x11}}},       // beyond Z: dropped
  };
  XmInstrument ins;
  ins.samples.push_back(XmSample{{0, 10, 20}});
  const std::vector<std::uint8_t> xm = make_xm(2, false, rows, {ins});
  const XmConversion c = convert_xm(xm.data(), xm.size());
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.song.channel_count, 2u);
  EXPECT_FALSE(c.song.linear_table);
  EXPECT_EQ(c.song.speed, 5);
  EXPECT_EQ(c.song.tempo, 140);
  ASSERT_EQ(c.song.patterns.size(), 1u);
  const std::vector<MxmCell>& cells = c.song.patterns[0].cells;
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].note, 49);
  EXPECT_EQ(cells[0].instrument, 1);
  EXPECT_EQ(cells[0].volume, 0x30);
  EXPECT_EQ(cells[0].effect, 0x2D);
  EXPECT_EQ(cells[0].parameter, 3);
  EXPECT_EQ(cells[1].note, 97);
  EXPECT_EQ(cells[1].effect, 0x0F);
  EXPECT_EQ(cells[2].effect, 0x0A);
  EXPECT_EQ(cells[2].parameter, 0x0F);
  EXPECT_EQ(cells[3].effect, 0);
}

TEST(XmConvert, CarriesSamplesLoopsAndPitchOffsets) {
  XmInstrument ins;
  ins.note_map_all = 1;  // notes from C-4 up play the second sample
  XmSample forward{{1, -2, 3, -4, 5, -6}};
  forward.loop_type = 1;
  forward.loop_start = 2;
  forward.loop_length = 3;
  forward.relative_note = -12;
  forward.finetune = -16;
  XmSample wide{{1000, -1000, 32000, -32000}};
  wide.sixteen_bit = true;
  wide.loop_type = 2;
  wide.loop_start = 1;
  wide.loop_length = 2;
  wide.volume = 99;  // counts as 64
  wide.panning = 10;
  ins.samples = {forward, wide};
  const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  const XmConversion c = convert_xm(xm.data(), xm.size());
  ASSERT_EQ(c.error, "");
  ASSERT_EQ(c.song.instruments.size(), 1u);
  const MxmInstrumentData& i = c.song.instruments[0];
  ASSERT_EQ(i.samples.size(), 2u);
  EXPECT_EQ(i.note_to_sample[47], 0);
  EXPECT_EQ(i.note_to_sample[48], 1);
  EXPECT_EQ(i.samples[0].values, (std::vector<std::int16_t>{1, -2, 3, -4, 5, -6}));
  EXPECT_EQ(i.samples[0].loop, MxmLoop::forward);
  EXPECT_EQ(i.samples[0].loop_start, 2u);
  EXPECT_EQ(i.samples[0].loop_length, 3u);
  EXPECT_EQ(i.samples[0].pitch_offset, -12 * 256 - 32);
  EXPECT_TRUE(i.samples[1].sixteen_bit);
  EXPECT_EQ(i.samples[1].values, (std::vector<std::int16_t>{1000, -1000, 32000, -32000}));
  EXPECT_EQ(i.samples[1].loop, MxmLoop::ping_pong);
  EXPECT_EQ(i.samples[1].loop_start, 1u);
  EXPECT_EQ(i.samples[1].volume, 64);
  EXPECT_EQ(i.samples[1].panning, 10);

  // And the module written from it is one the player takes.
  const MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
  ASSERT_EQ(written.error, "");
  EXPECT_EQ(find_module_fault(written.bytes.data(), static_cast<std::uint32_t>(written.bytes.size())), nullptr);
}

// A note names its sample in one byte, so an instrument with all 256 samples lacks none: it gets
// no silent extra sample, which would make 257 and a module the player refuses.
TEST(XmConvert, AnInstrumentWithAll256SamplesKeepsThemAndLoads) {
  XmInstrument ins;
  ins.note_map_all = 255;  // notes from C-4 up play the last sample
  for (int n = 0; n < 256; ++n) ins.samples.push_back(XmSample{{n % 100, -(n % 100)}});
  const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  const XmConversion c = convert_xm(xm.data(), xm.size());
  ASSERT_EQ(c.error, "");
  ASSERT_EQ(c.song.instruments.size(), 1u);
  EXPECT_EQ(c.song.instruments[0].samples.size(), 256u);
  EXPECT_EQ(c.song.instruments[0].note_to_sample[48], 255);
  const MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
  ASSERT_EQ(written.error, "");
  EXPECT_TRUE(loads(written.bytes));
}

TEST(XmConvert, EnvelopesBecomeDistancesBetweenPoints) {
  XmInstrument ins;
  ins.samples.push_back(XmSample{{0, 1}});
  ins.volume_points = {{0, 64}, {10, 32}, {30, 80}};  // 80 counts as 64
  ins.volume_type = 1 | 2 | 4;
  ins.sustain = 1;
  ins.loop_start = 0;
  ins.loop_end = 2;
  ins.fadeout = 1234;
  ins.vibrato_type = 1;  // square
  ins.sweep = 5;
  ins.depth = 6;
  ins.rate = 7;
  const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  const XmConversion c = convert_xm(xm.data(), xm.size());
  ASSERT_EQ(c.error, "");
  const MxmInstrumentData& i = c.song.instruments[0];
  ASSERT_EQ(i.volume_envelope.points.size(), 3u);
  EXPECT_EQ(i.volume_envelope.points[0].ticks_to_next, 10);
  EXPECT_EQ(i.volume_envelope.points[1].ticks_to_next, 20);
  EXPECT_EQ(i.volume_envelope.points[1].value, 32);
  EXPECT_EQ(i.volume_envelope.points[2].value, 64);
  EXPECT_EQ(i.volume_envelope.sustain, 1);
  EXPECT_EQ(i.volume_envelope.loop_end, 2);
  EXPECT_TRUE(i.panning_envelope.points.empty()) << "switched off";
  EXPECT_EQ(i.fadeout, 1234);
  EXPECT_EQ(i.vibrato_waveform, 2);
  EXPECT_EQ(i.vibrato_sweep, 5);
  EXPECT_EQ(i.vibrato_depth, 6);
  EXPECT_EQ(i.vibrato_rate, 7);
}

// A quarter period into its first tick, each XM auto-vibrato type moves the pitch as the tracker's
// does (pitch_value up is the pitch down): its sine and square start downward in pitch_value, its
// ramp up upward, its ramp down downward at half the depth.
TEST(XmConvert, AutoVibratoTypesMoveThePitchTheTrackersWayRound) {
  const int moved_by_type[4] = {-32, -32, 16, -16};  // depth 8 is 32 pitch units
  for (int type = 0; type < 4; ++type) {
    XmInstrument ins;
    ins.samples.push_back(XmSample{{0, 40, 0, -40}, false, 1, 0, 4});
    ins.vibrato_type = type;
    ins.depth = 8;
    ins.rate = 64;
    const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
    MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
    ASSERT_EQ(written.error, "");
    music_test::CardMachine machine("");
    music_test::FakeScheduler scheduler;
    PlayerState state;
    ASSERT_EQ(player_load(state, machine, scheduler, written.bytes.data(), static_cast<std::uint32_t>(written.bytes.size()),
                          "vibrato", 65536, find_card),
              1);
    player_start(state, 0);
    music_tick(state);
    const ChannelState& c = state.channels[0];
    EXPECT_EQ(c.output_pitch - c.pitch, moved_by_type[type]) << "XM auto-vibrato type " << type;
  }
}

TEST(XmConvert, RefusesWhatItCannotCarryWithOneLine) {
  XmInstrument ins;
  ins.samples.push_back(XmSample{{0, 1}});
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> breaks;
  };
  const Case cases[] = {
      {"not an XM module", [](auto& x) { x[0] = 'e'; }},
      {"versions before 1.02", [](auto& x) { x[58] = 1; }},
      {"channel count", [](auto& x) { x[68] = 33; }},
      {"song length", [](auto& x) { x[64] = 0; }},
      {"initial tempo", [](auto& x) { x[78] = 20; }},
      {"cut short", [](auto& x) { x.resize(340); }},
      {"before the patterns",  // 1.03 keeps the patterns after the instruments
       [&ins](auto& x) {
         x = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins}, 0x0103);
         x.resize(336 + 100);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
    c.breaks(xm);
    const MxmWriteResult result = xm_to_mxm(xm.data(), xm.size());
    EXPECT_TRUE(result.bytes.empty()) << c.what;
    EXPECT_NE(result.error.find(c.what), std::string::npos) << c.what << ": " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.what;
  }
}

// 1.02 and 1.03 lay the file out differently; the module written from each is the one 1.04 gives.
TEST(XmConvert, Versions102And103GiveTheSameModuleAs104) {
  XmInstrument first;
  first.note_map_all = 1;
  first.samples = {XmSample(ramp(40, 7)), XmSample(ramp(9, 3), true, 1, 2, 5)};
  XmInstrument second;
  second.samples = {XmSample(ramp(33, 11), false, 2, 0, 33)};
  const std::vector<std::vector<std::array<int, 5>>> rows = {
      {{{49, 1, 0x30, 0x0F, 3}}, {{0, 0, 0, 0, 0}}},
      {{{0, 0, 0, 0, 0}}, {{61, 2, 0, 0, 0}}},
      {{{97, 0, 0, 0, 0}}, {{0, 0, 0x40, 0x0A, 2}}}};
  const std::vector<std::uint8_t> newest = make_xm(2, true, rows, {first, second});
  const MxmWriteResult reference = xm_to_mxm(newest.data(), newest.size());
  ASSERT_EQ(reference.error, "");
  ASSERT_TRUE(loads(reference.bytes));
  for (int version : {0x0102, 0x0103}) {
    const std::vector<std::uint8_t> xm = make_xm(2, true, rows, {first, second}, version);
    const MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
    EXPECT_EQ(written.error, "") << std::hex << version;
    EXPECT_TRUE(written.bytes == reference.bytes) << "version " << std::hex << version;
    EXPECT_TRUE(written.notes.empty()) << std::hex << version;
  }
}

// ModPlug's packing: 16 deltas, then 4-bit indices into them, two a byte, low half first. The next
// sample's data starts after the packed bytes, the odd count leaving half a byte unused.
TEST(XmConvert, UnpacksAdpcmSamples) {
  XmSample packed(std::vector<int>(5));
  packed.adpcm_table = {0, 1, -1, 2, -2, 4, -4, 8, -8, 16, -16, 32, -32, 64, -64, 127};
  packed.adpcm_indices = {1, 1, 9, 10, 15};  // +1 +1 +16 -16 +127: the sum wraps as a byte
  XmInstrument ins;
  ins.samples = {packed, XmSample({5, -5, 7})};
  const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  const XmConversion c = convert_xm(xm.data(), xm.size());
  ASSERT_EQ(c.error, "");
  ASSERT_EQ(c.song.instruments[0].samples.size(), 2u);
  EXPECT_EQ(c.song.instruments[0].samples[0].values, (std::vector<std::int16_t>{1, 2, 18, 2, -127}));
  EXPECT_EQ(c.song.instruments[0].samples[1].values, (std::vector<std::int16_t>{5, -5, 7}));
  const MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
  ASSERT_EQ(written.error, "");
  EXPECT_TRUE(loads(written.bytes));

  // The packing is for 8-bit samples; a 16-bit one so marked is refused by name.
  ins.samples[0].sixteen_bit = true;
  const std::vector<std::uint8_t> wide = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  EXPECT_NE(xm_to_mxm(wide.data(), wide.size()).error.find("ADPCM-packed 16-bit"), std::string::npos);
}

// A file that ends early still converts when what is missing is the last instrument's header or
// the end of its samples; one line says what is silent.
TEST(XmConvert, AFileCutShortInItsLastInstrumentStillConverts) {
  XmInstrument ins;
  ins.samples = {XmSample(ramp(20, 5))};
  const std::vector<std::uint8_t> one = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  const std::vector<std::uint8_t> two = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins, ins});
  const std::size_t second = one.size();  // where the second instrument's header starts
  struct Case {
    std::size_t bytes;
    const char* note;
    std::size_t second_samples;
  };
  const Case cases[] = {
      {second + 2, "instrument 2 is silent", 0},          // inside its header's size
      {second + 100, "instrument 2 is silent", 0},        // inside its header
      {second + 263 + 10, "instrument 2 is silent", 0},   // inside its sample header
      {two.size() - 5, "the samples stop where it ends", 1},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> xm(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    const XmConversion conversion = convert_xm(xm.data(), xm.size());
    ASSERT_EQ(conversion.error, "") << c.bytes;
    ASSERT_EQ(conversion.song.instruments.size(), 2u);
    EXPECT_EQ(conversion.song.instruments[1].samples.size(), c.second_samples) << c.bytes;
    if (c.second_samples > 0) {
      EXPECT_EQ(conversion.song.instruments[1].samples[0].values.size(), 15u);
    }
    ASSERT_EQ(conversion.notes.size(), 1u) << c.bytes;
    EXPECT_NE(conversion.notes[0].find(c.note), std::string::npos) << conversion.notes[0];
    const MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
    EXPECT_TRUE(loads(written.bytes)) << c.bytes;
  }
}

// 1.2 MB of 8-bit samples: the long one is played from half its values an octave lower, the
// short ones stay as they are.
TEST(XmConvert, SamplesTheCardCannotHoldAreFittedWithALineSayingSo) {
  XmInstrument loop;
  loop.samples = {XmSample(ramp(64, 9), false, 1, 0, 64)};
  XmInstrument voice;
  voice.samples = {XmSample(ramp(1200000, 3))};
  const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {loop, voice});
  const XmConversion c = convert_xm(xm.data(), xm.size());
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.song.instruments[0].samples[0].values.size(), 64u);
  EXPECT_EQ(c.song.instruments[1].samples[0].values.size(), 600000u);
  EXPECT_EQ(c.song.instruments[1].samples[0].pitch_offset, -12 * 256);
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_NE(c.notes[0].find("down-sampled to fit the card's 1 MB: instrument 2 sample 1 at 1/2"), std::string::npos)
      << c.notes[0];
  const MxmWriteResult written = xm_to_mxm(xm.data(), xm.size());
  ASSERT_EQ(written.error, "");
  EXPECT_EQ(written.notes, c.notes);
  EXPECT_TRUE(loads(written.bytes));
}

TEST(Xm2mxmTool, ExitsWith0On1ErrorsAnd2OnAWrongCommandLine) {
  const std::filesystem::path tool = std::filesystem::path(ZEPHYRA_BINARY_DIR) / "tools" / "xm2mxm" / "xm2mxm";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not built";
  const std::string dir = test_support::scratch_dir("xm2mxm");
  XmInstrument ins;
  ins.samples.push_back(XmSample{{0, 1}});
  const std::vector<std::uint8_t> xm = make_xm(1, true, {{{{49, 1, 0, 0, 0}}}}, {ins});
  std::ofstream(dir + "/in.xm", std::ios::binary).write(reinterpret_cast<const char*>(xm.data()), static_cast<std::streamsize>(xm.size()));
  std::ofstream(dir + "/bad.xm") << "not a module";
  auto run = [&](const std::string& args) {
    const int status = std::system((tool.string() + " " + args + " 2>" + dir + "/err.txt").c_str());
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(run(dir + "/in.xm " + dir + "/out.mxm"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/out.mxm"));
  EXPECT_EQ(run(dir + "/bad.xm " + dir + "/bad.mxm"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/bad.mxm"));
  EXPECT_EQ(run(dir + "/missing.xm " + dir + "/x.mxm"), 1);
  EXPECT_EQ(run(dir + "/in.xm"), 2);

  // What a conversion changed to carry the module over is said on standard error, and it succeeds.
  const std::vector<std::uint8_t> cut(xm.begin(), xm.end() - 1);
  test_support::write_file(dir + "/cut.xm", cut);
  EXPECT_EQ(run(dir + "/cut.xm " + dir + "/cut.mxm"), 0);
  const std::vector<std::uint8_t> said = test_support::read_file(dir + "/err.txt");
  EXPECT_NE(std::string(said.begin(), said.end()).find("cut.xm: the file ends inside the sample data"), std::string::npos);
}

}  // namespace
