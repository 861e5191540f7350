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
  std::vector<int> values;
  bool sixteen_bit = false;
  int loop_type = 0;  // 0 none, 1 forward, 2 ping-pong
  std::uint32_t loop_start = 0, loop_length = 0;  // in values
  int volume = 64, finetune = 0, panning = 128, relative_note = 0;
};

struct XmInstrument {
  std::vector<XmSample> samples;
  std::vector<std::pair<int, int>> volume_points;  // absolute tick, value
  int volume_type = 0, sustain = 0, loop_start = 0, loop_end = 0;
  int vibrato_type = 0, sweep = 0, depth = 0, rate = 0, fadeout = 0;
  int note_map_all = 0;
};

std::vector<std::uint8_t> make_xm(int channels, bool linear, const std::vector<std::vector<std::array<int, 5>>>& rows,
                                  const std::vector<XmInstrument>& instruments) {
  XmBuilder b;
  b.text("Extended Module: ", 17);
  b.text("test", 20);
  b.u8(0x1A);
  b.text("builder", 20);
  b.u16(0x0104);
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
  b.u32(9);
  b.u8(0);
  b.u16(static_cast<int>(rows.size()));
  b.u16(static_cast<int>(data.size()));
  b.out.insert(b.out.end(), data.begin(), data.end());
  for (const XmInstrument& ins : instruments) {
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
      b.u8(0);
      b.text("smp", 22);
    }
    for (const XmSample& s : ins.samples) {
      int previous = 0;
      for (int v : s.values) {
        if (s.sixteen_bit) b.u16((v - previous) & 0xFFFF);
        else b.u8((v - previous) & 0xFF);
        previous = v;
      }
    }
  }
  return b.out;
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
}

}  // namespace
