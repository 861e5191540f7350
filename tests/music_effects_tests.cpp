// The XM playback rules, as tiny modules built in code: each case gives the rows of channel 0 and
// the value of one channel field on every music tick from the first.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "music/mxm_writer.h"
#include "music/player.h"
#include "music/player_tick.h"
#include "music_test_support.h"

namespace {

using namespace music;
using music_test::CardMachine;
using music_test::FakeScheduler;
using music_test::Ticked;

using Field = std::function<int(const PlayerState&, const ChannelState&)>;

// The stored pitch is what slides change; the heard pitch adds passing effects such as vibrato and
// arpeggio. Both count 256 units to a semitone, and a smaller value sounds higher.
const Field pitch = [](const PlayerState&, const ChannelState& c) { return c.pitch; };
const Field heard_pitch = [](const PlayerState&, const ChannelState& c) { return c.output_pitch; };
const Field volume = [](const PlayerState&, const ChannelState& c) { return int(c.volume); };
// Heard volume runs to 128 where the channel volume runs to 64, so a plain note at volume 64 and
// full global volume reads 128.
const Field heard_volume = [](const PlayerState&, const ChannelState& c) { return int(c.output_volume); };
const Field panning = [](const PlayerState&, const ChannelState& c) { return int(c.panning); };
const Field heard_panning = [](const PlayerState&, const ChannelState& c) { return int(c.output_panning); };
// A 1 marks a tick on which the sample is struck again; the flag reads 0 on later ticks until the
// next strike.
const Field restarted = [](const PlayerState&, const ChannelState& c) { return int(c.restart_pending); };
const Field playing = [](const PlayerState&, const ChannelState& c) { return int(c.playing); };
const Field key_held = [](const PlayerState&, const ChannelState& c) { return int(c.key_held); };
const Field start_offset = [](const PlayerState&, const ChannelState& c) { return int(c.start_offset); };
const Field instrument = [](const PlayerState&, const ChannelState& c) { return int(c.instrument); };
const Field global_volume = [](const PlayerState& s, const ChannelState&) { return int(s.global_volume); };
// Counts the place in the order list and not the pattern number: with orders 0, 1, 0 the third
// entry reads 200 although it plays pattern 0 again.
const Field position = [](const PlayerState& s, const ChannelState&) { return int(100 * s.current_order + s.row); };

// Ticks the song and reports the first tick whose value differs, with its row and tick.
std::string trace_differences(const MxmSong& song, const Field& field, const std::vector<int>& expected) {
  Ticked ticked(song);
  std::ostringstream out;
  for (std::size_t t = 0; t < expected.size(); ++t) {
    // The tick comes before the look, so the first expected value is the state just after row 0
    // was read.
    ticked.tick();
    const int got = field(ticked.state, ticked.state.channels[0]);
    if (got != expected[t]) {
      out << "differs in row " << ticked.state.row << ", tick " << int(ticked.state.tick) << " (music tick " << t
          << "), channel 0: expected " << expected[t] << ", got " << got;
      return out.str();
    }
  }
  return {};
}

// Always names instrument 1, so a note built here also resets the volume unless its volume column
// sets one.
MxmCell note(std::uint8_t n, std::uint8_t volume_column = 0, std::uint8_t effect = 0, std::uint8_t parameter = 0) {
  return MxmCell{n, 1, volume_column, effect, parameter};
}
// Carries neither note nor instrument, so the sounding note goes on. The volume column comes last
// here but second in note().
MxmCell fx(std::uint8_t effect, std::uint8_t parameter, std::uint8_t volume_column = 0) {
  return MxmCell{0, 0, volume_column, effect, parameter};
}
MxmCell column(std::uint8_t volume_column) { return MxmCell{0, 0, volume_column, 0, 0}; }

// The rows also set the pattern's length, and the number of expected values sets how many ticks
// run. If there are more ticks than the rows last, the song comes round again.
struct Case {
  const char* name;
  std::vector<MxmCell> rows;
  std::uint8_t speed;
  Field field;
  std::vector<int> expected;
  std::function<void(MxmSong&)> adjust = nullptr;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    MxmSong song = music_test::one_channel_song(c.rows, c.speed);
    // The change must be made before the song is handed on to be ticked. An empty function would
    // throw if called, hence the test.
    if (c.adjust) c.adjust(song);
    EXPECT_EQ(trace_differences(song, c.field, c.expected), "") << c.name;
  }
}

// Letter effects are numbered on from 0x0F, so G is 0x10, K 0x14, R 0x1B and X 0x21. The E
// commands follow at 0x24 plus their digit: E1 is 0x25 and ED is 0x31. A volume column of 0x10 to
// 0x50 sets the volume 0 to 64, so 0x30 means 32. Ordinary slides skip the tick that reads the
// row, while the fine ones act on that tick alone.
TEST(MusicEffects, EffectCommandsChangeTheChannelTickByTick) {
  // Arpeggio takes the ticks left in the row modulo 3. At speed 6, tick 1 leaves 5, remainder 2,
  // so it plays the second note, 7 * 256 = 1792 units up; tick 2 leaves 4 and plays the first, 768
  // up. With more than 16 left the second note is played, with exactly 16 the base note. R6 sums a
  // half, an eighth and a sixteenth, each rounded down: 44 gives 22 + 5 + 2 = 29, where 11/16
  // taken at once would give 30.
  run_cases({
      {"C set volume", {note(49, 0, 0x0C, 0x20)}, 3, volume, {32, 32, 32}},
      {"C above 64 counts as 64", {note(49, 0x20, 0x0C, 0x50)}, 3, volume, {64}},
      {"A slides down on every tick but the row's", {note(49, 0, 0x0A, 0x02), {}}, 3, volume, {64, 62, 60, 60}},
      {"A up stops at 64, and 0 reuses the last slide",
       {note(49, 0x30, 0x0A, 0xF0), fx(0x0A, 0)}, 3, volume, {32, 47, 62, 62, 64, 64}},
      {"A down stops at 0", {note(49, 0x12, 0x0A, 0x0F)}, 3, volume, {2, 0, 0}},
      {"1 portamento up, 16 pitch units per step", {note(49, 0, 0x01, 0x04)}, 3, pitch, {0, -64, -128}},
      {"2 portamento down with memory",
       {note(49, 0, 0x02, 0x04), fx(0x02, 0)}, 3, pitch, {0, 64, 128, 128, 192, 256}},
      {"3 tone portamento slides to the note and stops there",
       {note(49), note(61, 0, 0x03, 0x40), fx(0x03, 0)}, 3, pitch, {0, 0, 0, 0, -1024, -2048, -2048, -3072, -3072}},
      {"3 tone portamento does not restart the sample",
       {note(49), note(61, 0, 0x03, 0x40)}, 3, restarted, {1, 0, 0, 0, 0, 0}},
      {"4 vibrato moves only the heard pitch, not on the row tick",
       {note(49, 0, 0x04, 0x44), fx(0x04, 0)}, 3, heard_pitch, {0, 0, 48, 0, 90, 118}},
      {"4 vibrato leaves the pitch", {note(49, 0, 0x04, 0x44)}, 3, pitch, {0, 0, 0}},
      {"0 arpeggio counts back from the speed",
       {note(49, 0, 0x00, 0x37)}, 6, heard_pitch, {0, -1792, -768, 0, -1792, -768}},
      {"7 tremolo moves the heard volume",
       {note(49, 0x30, 0x07, 0x48), fx(0x07, 0)}, 3, heard_volume, {64, 64, 88, 88, 108, 122}},
      {"7 tremolo cannot go past full volume",
       {note(49, 0, 0x07, 0x4F), fx(0x07, 0)}, 3, heard_volume, {128, 128, 128, 128, 128, 128}},
      {"8 set panning", {note(49, 0, 0x08, 0x40)}, 3, panning, {0x40}},
      {"9 sample offset", {note(49, 0, 0x09, 0x10)}, 3, start_offset, {4096}},
      {"E1 fine portamento up once", {note(49, 0, 0x25, 2)}, 3, pitch, {-32, -32, -32}},
      {"E2 fine portamento down once", {note(49, 0, 0x26, 2)}, 3, pitch, {32, 32, 32}},
      {"X1 extra fine portamento up", {note(49, 0, 0x21, 0x12)}, 3, pitch, {-8, -8}},
      {"X2 extra fine portamento down", {note(49, 0, 0x21, 0x23)}, 3, pitch, {12, 12}},
      {"EA fine volume up once", {note(49, 0x30, 0x2E, 2)}, 3, volume, {34, 34, 34}},
      {"EB fine volume down once", {note(49, 0, 0x2F, 3)}, 3, volume, {61, 61, 61}},
      {"E8 panning x 17", {note(49, 0, 0x2C, 4)}, 3, panning, {68}},
      {"EC cuts the note at its tick", {note(49, 0, 0x30, 2)}, 3, volume, {64, 64, 0}},
      {"ED delays the note to its tick", {note(49, 0, 0x31, 2)}, 3, playing, {0, 0, 1}},
      {"ED delays the volume column too", {note(49, 0x20, 0x31, 1)}, 3, volume, {0, 16, 16}},
      {"ED loses a fine volume slide of the volume column",
       {note(49, 0x30), fx(0x31, 2, 0x9F)}, 3, volume, {32, 32, 32, 32, 32, 32}},
      {"E9 retriggers every x ticks", {note(49, 0, 0x2D, 2)}, 6, restarted, {1, 0, 1, 0, 1, 0}},
      {"R6 takes the volume to 11/16 at each retrigger", {note(49, 0, 0x1B, 0x61)}, 3, volume, {44, 29, 18}},
      {"R retriggers and changes the volume, counting the note's own tick",
       {note(49, 0, 0x1B, 0x21)}, 3, volume, {62, 60, 58}},
      {"R skips the row tick when a volume command is next to it",
       {note(49, 0x50, 0x1B, 0x21)}, 3, volume, {64, 62, 60}},
      {"R retriggers the voice", {note(49, 0, 0x1B, 0x21)}, 3, restarted, {1, 1, 1}},
      {"T tremor: x+1 ticks on, y+1 off", {note(49, 0, 0x1D, 0x11)}, 6, heard_volume, {128, 128, 128, 0, 0, 128}},
      {"K releases the key at its tick", {note(49, 0, 0x14, 1)}, 3, key_held, {1, 0, 0}},
      {"K without a volume envelope silences at once",
       {note(49, 0, 0x14, 1)}, 3, heard_volume, {128, 0, 0}},
      {"G sets the global volume", {note(49, 0, 0x10, 0x20)}, 3, heard_volume, {64, 64}},
      {"G above 64 counts as 64", {note(49, 0, 0x10, 0x70)}, 3, global_volume, {64}},
      {"H slides the global volume and stops at 0",
       {note(49, 0, 0x10, 0x02), fx(0x11, 0x01)}, 3, global_volume, {2, 2, 2, 2, 1, 0}},
      {"an instrument number above the count is ignored",
       {note(49), MxmCell{49, 9, 0, 0, 0}}, 1, instrument, {1, 1}},
      {"note 97 releases the key", {note(49), MxmCell{97, 0, 0, 0, 0}}, 1, key_held, {1, 0}},
      {"an instrument alone resets the volume", {note(49, 0x20), MxmCell{0, 1, 0, 0, 0}}, 1, volume, {16, 64}},
      {"3 tone portamento with nothing playing stays silent",
       {note(49, 0, 0x03, 0x10)}, 3, playing, {0, 0, 0}},
      {"T ending in its silent phase keeps the note silent until the volume is set",
       {note(49, 0, 0x1D, 0x01), {}, column(0x40)}, 4, heard_volume, {128, 128, 0, 0, 0, 0, 0, 0, 96}},
      {"ED without a note plays the last note again", {note(49), fx(0x31, 1)}, 2, restarted, {1, 0, 0, 1}},
      {"ED0 is ignored", {note(49), fx(0x31, 0)}, 2, restarted, {1, 0, 0, 0}},
      {"R counts the row tick of a row without a note",
       {note(49), fx(0x1B, 0x82)}, 3, restarted, {1, 0, 0, 0, 1, 0}},
      {"an arpeggio past 16 ticks plays its second note",
       {note(49, 0, 0x00, 0x37)}, 20, heard_pitch, {0, -1792, -1792, -1792, 0, 0, -1792, -768}},
      {"E3 glissando rounds the tone portamento to semitones",
       {note(49), fx(0x27, 1), note(61, 0, 0x03, 0x08)}, 3, heard_pitch,
       {0, 0, 0, 0, 0, 0, 0, 0, -256}},
  });
}

// The high digit chooses the command and the low one its amount. 0x62 at speed 3 gives 64, 62, 60,
// since the row tick does not slide, whereas 0x83 takes off its 3 on the row tick and then holds.
TEST(MusicEffects, VolumeColumnCommandsActDuringTheirRow) {
  // 0xF4 slides by 4 * 16 = 64 steps of 16 units, the same 1024 a tick as effect 3 with 0x40. 0xA4
  // sets only the vibrato speed and moves nothing; 0xB4 then adds the depth and gives the same 0,
  // 0, 48 as a fresh effect 4 with 0x44.
  run_cases({
      {"0x10..0x50 set the volume", {note(49, 0x30)}, 3, volume, {32, 32}},
      {"0x51..0x5F set 64", {note(49, 0x20), column(0x5F)}, 1, volume, {16, 64}},
      {"6x slides down but not on the row tick", {note(49, 0x62)}, 3, volume, {64, 62, 60}},
      {"7x slides up", {note(49, 0x30), column(0x72)}, 3, volume, {32, 32, 32, 32, 34, 36}},
      {"8x fine slide down on the row tick", {note(49, 0x83)}, 3, volume, {61, 61, 61}},
      {"9x fine slide up", {note(49, 0x30), column(0x93)}, 3, volume, {32, 32, 32, 35, 35, 35}},
      {"Cx sets panning x 17", {note(49, 0xC4)}, 3, panning, {68}},
      {"Dx slides the panning left", {note(49, 0xD4)}, 3, panning, {128, 124, 120}},
      {"Ex slides the panning right", {note(49, 0xE4)}, 3, panning, {128, 132, 136}},
      {"Fx tone portamento at x x 16", {note(49), note(61, 0xF4)}, 3, pitch, {0, 0, 0, 0, -1024, -2048}},
      {"Ax and Bx vibrato share effect 4's memory",
       {note(49, 0xA4), column(0xB4)}, 3, heard_pitch, {0, 0, 0, 0, 0, 48}},
      {"a command lasts only for its row", {note(49, 0x62), {}}, 3, volume, {64, 62, 60, 60, 60}},
  });
}

// Most cases run at speed 1, where one tick is one row and the trace is simply the path through
// the song.
TEST(MusicEffects, PatternCommandsMoveTheSongPosition) {
  // Pattern 1 is a copy of pattern 0, so a break or jump found in the first is met again in the
  // second.
  auto orders_010 = [](MxmSong& s) {
    s.orders = {0, 1, 0};
    s.patterns.push_back(s.patterns[0]);
  };
  // EE with 2 plays its row three times in all, six ticks at speed 2. E6 with 2 jumps back twice,
  // so rows 1 and 2 are heard three times before row 3. F takes effect in its own row, which
  // therefore lasts 2 ticks and not 6.
  run_cases({
      {"a single order loops for ever", {note(49), {}, {}}, 1, position, {0, 1, 2, 0, 1, 2, 0}},
      {"D breaks into a decimal row of the next order",
       {{}, fx(0x0D, 0x02), {}, {}}, 1, position, {0, 1, 102, 103, 200, 201}, orders_010},
      {"D past the pattern's end starts it at row 0", {fx(0x0D, 0x99), {}}, 1, position, {0, 100}, orders_010},
      {"B jumps to row 0 of the order", {fx(0x0B, 2), {}}, 1, position, {0, 200}, orders_010},
      {"B past the song's end goes to the restart position",
       {fx(0x0B, 7), {}}, 1, position, {0, 100, 101, 100}, [](MxmSong& s) {
         // Order 7 does not exist, so the jump lands on order 1, the restart position. The same
         // position is used when the song ends by itself, which is the second 100 in the trace.
         s.orders = {0, 1};
         s.patterns.push_back(MxmPatternData{2, {}});
         s.restart = 1;
       }},
      {"E6 loops back to E60's row x times",
       {{}, fx(0x2A, 0), fx(0x2A, 2), {}}, 1, position, {0, 1, 2, 1, 2, 1, 2, 3}},
      {"EE repeats the row", {fx(0x32, 2), {}}, 2, position, {0, 0, 0, 0, 0, 0, 1}},
      {"F sets the speed", {fx(0x0F, 2), {}}, 6, position, {0, 0, 1, 1, 0}},
      {"E6 next to a D loops to its row in the next order",
       {{}, fx(0x2A, 0), {}, MxmCell{0, 0, 0, 0x2A, 1}}, 1, position, {0, 1, 2, 3, 101, 102}, [](MxmSong& s) {
         // Shows that the two commands combine: D supplies the next order and E6 the row, so row 3
         // is followed by 101 and not by 100 or 1.
         s.orders = {0, 1};
         s.patterns.push_back(s.patterns[0]);
         s.channel_count = 2;
         // Cells are stored row by row with the channels side by side, so widening to two channels
         // moves old cell r to index 2r + 1. Each pattern has to be widened, because the channel
         // count holds for the whole song.
         for (MxmPatternData& p : s.patterns) {
           std::vector<MxmCell> cells(p.rows * 2);
           for (std::uint32_t r = 0; r < p.rows; ++r) cells[r * 2 + 1] = p.cells[r];
           p.cells = cells;
         }
         // Row 3 of channel 0 is cell 6. This must follow the loop, which replaces the cells, and
         // it leaves pattern 1 without the break.
         s.patterns[0].cells[3 * 2] = fx(0x0D, 0);
       }},
      {"with several EE in a row the rightmost counts", {{}, {}}, 1, position, {0, 0, 1, 0, 0, 1}, [](MxmSong& s) {
         // The first two cells are row 0 of both channels. The row is played twice, which is the
         // right channel's 1; the left channel's 3 would hold it for four.
         s.channel_count = 2;
         s.patterns[0].cells = {fx(0x32, 3), fx(0x32, 1), {}, {}};
       }},
      {"F 0 is ignored", {fx(0x0F, 0), {}}, 2, position, {0, 0, 1, 1}},
  });
}

// Envelope points: ticks to the next point and a value.
MxmEnvelopeData envelope(std::vector<MxmEnvelopePoint> points, std::uint8_t sustain = 255, std::uint8_t loop_start = 0,
                         std::uint8_t loop_end = 255) {
  // The value 255 means no such point. With both defaults the envelope runs through once and stays
  // on its last point.
  return MxmEnvelopeData{std::move(points), sustain, loop_start, loop_end};
}

// At full volume an envelope value is heard doubled, so 64 reads as 128 and 32 as 64.
TEST(MusicEffects, EnvelopesFadeoutAndAutoVibrato) {
  // Falls from 64 to 0 in two ticks and climbs to 32 in two more, which is heard as 128, 64, 0,
  // 32, 64 and then stays at 64.
  const std::vector<MxmEnvelopePoint> down_up = {{2, 64}, {2, 0}, {0, 32}};
  // The depth grows by 32 / 4 = 8 units a tick, and the sign turns every second tick. A release on
  // tick 2 drops the depth to 8 for good, while one on tick 5 finds the sweep finished and keeps
  // 32.
  const auto square_auto_vibrato = [](MxmSong& s) {
    s.instruments[0].vibrato_waveform = 2;
    s.instruments[0].vibrato_depth = 8;
    s.instruments[0].vibrato_sweep = 4;
    s.instruments[0].vibrato_rate = 64;
  };
  // Fading goes on while a note is muted. With a fadeout of 4096, a sixteenth a tick lower on the
  // 128 scale is 8 at half volume and 16 at 128 here: the released note passes 112 unheard, and
  // the volume command brings it back at 96.
  run_cases({
      {"E9 strikes the note again with its envelope",
       {note(49, 0, 0x2D, 2)}, 6, heard_volume, {128, 64, 128, 64, 128, 64}, [&](MxmSong& s) {
         // Without the return to the first point, the third tick would read 0 and not 128.
         s.instruments[0].volume_envelope = envelope(down_up);
       }},
      {"volume envelope interpolates between points",
       {note(49)}, 6, heard_volume, {128, 64, 0, 32, 64, 64}, [&](MxmSong& s) {
         s.instruments[0].volume_envelope = envelope(down_up);
       }},
      {"sustain holds while the key is down",
       {note(49, 0, 0x14, 3)}, 6, heard_volume, {128, 64, 0, 0, 32, 64}, [&](MxmSong& s) {
         // Point 1 is reached on tick 2 and held. The key goes up on tick 3, which still reads 0,
         // and the climb to 32 begins on the tick after.
         s.instruments[0].volume_envelope = envelope(down_up, 1);
         // With no fadeout the values after the release come from the envelope alone.
         s.instruments[0].fadeout = 0;
       }},
      {"a loop returns to its start point",
       {note(49)}, 6, heard_volume, {128, 64, 128, 64, 128, 64}, [&](MxmSong& s) {
         // The loop end is never heard itself: the tick that reaches point 1 already takes point
         // 0's value, 128 and not 0.
         s.instruments[0].volume_envelope = envelope(down_up, 255, 0, 1);
       }},
      {"a one-point loop stays on its point",
       {note(49)}, 6, heard_volume, {128, 64, 0, 0, 0, 0}, [&](MxmSong& s) {
         s.instruments[0].volume_envelope = envelope(down_up, 255, 1, 1);
       }},
      {"L sets the envelope position",
       {note(49, 0, 0x15, 3)}, 6, heard_volume, {32, 64, 64}, [&](MxmSong& s) {
         // Position 3 is one tick past point 1, halfway up from 0 to 32, so the first value is 16,
         // heard as 32.
         s.instruments[0].volume_envelope = envelope(down_up);
       }},
      {"fadeout lowers the note after the release",
       {note(49), fx(0x14, 0), {}, {}, {}, {}}, 1, heard_volume, {128, 128, 96, 64, 32, 0}, [](MxmSong& s) {
         // The fade runs down from 32768, so 8192 takes a quarter, or 32 of 128, on each tick
         // after the release. The release tick itself is still at full volume.
         s.instruments[0].fadeout = 8192;
         // A level envelope is needed here, because a release without one mutes the note at once
         // and would hide the fade.
         s.instruments[0].volume_envelope = envelope({{0, 64}, {0, 64}});
       }},
      {"a release without a volume envelope mutes; a volume command brings the fading note back",
       {note(49), MxmCell{97, 0, 0, 0, 0}, column(0x50)}, 2, heard_volume, {128, 128, 0, 0, 96, 80},
       [](MxmSong& s) { s.instruments[0].fadeout = 4096; }},
      {"a note-off by a note delay restarts the envelope and keeps the key down",
       {note(49), MxmCell{97, 0, 0, 0x31, 1}}, 4, heard_volume, {128, 64, 0, 32, 64, 128, 64}, [&](MxmSong& s) {
         // The delay expires on tick 1 of the second row, so tick 0 still reads 64 and the
         // envelope then starts over with 128, 64.
         s.instruments[0].volume_envelope = envelope(down_up);
       }},
      {"a key-off with an instrument number brings the volume back and fades",
       {note(49), MxmCell{97, 1, 0, 0, 0}, {}}, 1, heard_volume, {128, 128, 96}, [](MxmSong& s) {
         // There is no volume envelope, so the note-off alone would mute the note. The instrument
         // number restores the volume, which leaves only the fade of 32 a tick to be heard.
         s.instruments[0].fadeout = 8192;
       }},
      {"a sustain point at the loop's end loops while the key is held",
       {note(49)}, 6, heard_volume, {128, 64, 128, 64, 128, 64}, [](MxmSong& s) {
         // The sustain point and the loop end are both point 1. The loop wins, otherwise the trace
         // would hold at 0 from the third tick.
         s.instruments[0].volume_envelope = envelope({{2, 64}, {2, 0}, {0, 32}}, 1, 0, 1);
       }},
      {"a release on the tick that reaches a sustain loop's end plays on past it",
       {note(49), MxmCell{97, 0, 0, 0, 0}, {}}, 2, heard_volume, {128, 64, 0, 32, 64, 64}, [](MxmSong& s) {
         // The release falls on tick 2, just as point 1 is reached. The loop no longer applies, so
         // 0 is heard and the climb to the last point follows.
         s.instruments[0].volume_envelope = envelope({{2, 64}, {2, 0}, {0, 32}}, 1, 0, 1);
         s.instruments[0].fadeout = 0;
       }},
      {"panning envelope moves toward the nearer edge",
       {note(49)}, 3, heard_panning, {1, 1}, [](MxmSong& s) { s.instruments[0].panning_envelope = envelope({{0, 0}}); }},
      {"panning envelope at 64 reaches the right edge",
       {note(49)}, 3, heard_panning, {255}, [](MxmSong& s) { s.instruments[0].panning_envelope = envelope({{0, 64}}); }},
      // Square auto-vibrato of depth 8 (32 pitch units) over a sweep of 4 ticks, a quarter
      // period a tick: it raises the pitch first and is full on the fourth tick.
      {"auto-vibrato depth grows over the sweep",
       {note(49)}, 6, heard_pitch, {-8, -16, 24, 32, -32, -32}, square_auto_vibrato},
      {"a release during the sweep leaves one step of auto-vibrato depth",
       {note(49, 0, 0x14, 2)}, 6, heard_pitch, {-8, -16, 8, 8, -8, -8}, square_auto_vibrato},
      {"a release after the sweep keeps the full auto-vibrato depth",
       {note(49, 0, 0x14, 5)}, 6, heard_pitch, {-8, -16, 24, 32, -32, -32}, square_auto_vibrato},
      {"the channel keeps its panning when the flag says so",
       {note(49)}, 1, panning, {128}, [](MxmSong& s) {
         // The sample's panning has to differ from the channel's 128, or the result would not show
         // which one was used.
         s.instruments[0].samples[0].panning = 32;
         s.keep_channel_panning = true;
       }},
      {"otherwise a note with an instrument takes the sample's panning",
       {note(49)}, 1, panning, {32}, [](MxmSong& s) { s.instruments[0].samples[0].panning = 32; }},
  });
}

TEST(MusicEffects, PitchStaysInsideTheModulesBounds) {
  MxmSong song = music_test::one_channel_song({note(96, 0, 0x01, 0xFF)}, 31);
  Ticked ticked(song);
  // The row tick does not slide, which leaves 30 steps of 255 * 16 = 4080 units, 122400 in all.
  // Note 96 starts at -12032, so the slide would go far below the bound if it were not held.
  for (int t = 0; t < 31; ++t) ticked.tick();
  EXPECT_EQ(ticked.state.channels[0].pitch, linear_pitch_low);
  MxmSong amiga = music_test::one_channel_song({note(1, 0, 0x02, 0xFF), fx(0x02, 0), fx(0x02, 0), fx(0x02, 0)}, 31);
  // Without the linear table the pitch is a period, so sliding down raises the value and the upper
  // bound is the one that matters.
  amiga.linear_table = false;
  Ticked low(amiga);
  // A hundred ticks reach into the fourth row. The rows with parameter 0 repeat the last slide, so
  // the descent continues across them until the bound holds it.
  for (int t = 0; t < 100; ++t) low.tick();
  EXPECT_EQ(low.state.channels[0].pitch, amiga_pitch_high);
}

}  // namespace
