// Playback rules of the original tracker that its public test modules probe, each as a tiny
// module built in code: the rows of channel 0 and one channel value on every music tick, traced
// until the first tick that differs.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "music/mxm_writer.h"
#include "music/player.h"
#include "music/pitch.h"
#include "music/player_tick.h"
#include "music_test_support.h"

namespace {

using namespace music;

using music_test::Ticked;

using Field = std::function<int(const ChannelState&)>;
const Field heard_volume = [](const ChannelState& c) { return int(c.output_volume); };
const Field restarted = [](const ChannelState& c) { return int(c.restart_pending); };
const Field heard_pitch = [](const ChannelState& c) { return c.output_pitch; };
const Field pitch = [](const ChannelState& c) { return c.pitch; };

void fadeout_8192(MxmSong& song) { song.instruments[0].fadeout = 8192; }

void amiga_table(MxmSong& song) { song.linear_table = false; }

struct Rule {
  const char* name;
  std::vector<MxmCell> rows;
  std::uint8_t speed;
  Field field;
  std::vector<int> expected;
  std::function<void(MxmSong&)> adjust = nullptr;
};

std::string first_difference(const Rule& rule) {
  MxmSong song = music_test::one_channel_song(rule.rows, rule.speed);
  if (rule.adjust) rule.adjust(song);
  Ticked ticked(song);
  for (std::size_t t = 0; t < rule.expected.size(); ++t) {
    ticked.tick();
    const int got = rule.field(ticked.state.channels[0]);
    if (got != rule.expected[t]) {
      std::ostringstream out;
      out << "differs in row " << ticked.state.row << ", tick " << int(ticked.state.tick) << " (music tick " << t
          << "), channel 0: expected " << rule.expected[t] << ", got " << got;
      return out.str();
    }
  }
  return {};
}

MxmCell note(std::uint8_t n, std::uint8_t volume_column, std::uint8_t effect, std::uint8_t parameter) {
  return MxmCell{n, 1, volume_column, effect, parameter};
}
MxmCell fx(std::uint8_t effect, std::uint8_t parameter, std::uint8_t volume_column = 0) {
  return MxmCell{0, 0, volume_column, effect, parameter};
}

TEST(MusicRules, TrackerRulesTickByTick) {
  const std::vector<Rule> rules = {
      // Volume 32 is heard as 64; the tremolo's last tick added 12 of the channel's volume.
      {"a tremolo's last volume is still heard on the row tick of its next row",
       {note(49, 0x30, 0x07, 0x48), fx(0x07, 0)}, 3, heard_volume, {64, 64, 88, 88, 108}},
      {"a row that sets the volume is heard at that volume on its row tick",
       {note(49, 0x30, 0x07, 0x48), fx(0x07, 0, 0x30)}, 3, heard_volume, {64, 64, 88, 64, 108}},
      // R03 at speed 4: the note's own tick counts 1, the retrigger comes on tick 2 and the count
      // stands at 1 when the next row starts.
      {"a key-off with an instrument next to a retrigger counts on",
       {note(49, 0, 0x1B, 0x03), MxmCell{97, 1, 0, 0x1B, 0x03}}, 4, restarted, {1, 0, 1, 0, 0, 1, 0, 0}},
      {"a volume of 0 next to a retrigger counts on the row tick",
       {note(49, 0, 0x1B, 0x03), fx(0x1B, 0x03, 0x10)}, 4, restarted, {1, 0, 1, 0, 0, 1, 0, 0}},
      {"a panning set of 0 next to a retrigger counts on the row tick",
       {note(49, 0, 0x1B, 0x03), fx(0x1B, 0x03, 0xC0)}, 4, restarted, {1, 0, 1, 0, 0, 1, 0, 0}},
      {"a volume slide next to a retrigger skips the row tick's count",
       {note(49, 0, 0x1B, 0x03), fx(0x1B, 0x03, 0x61)}, 4, restarted, {1, 0, 1, 0, 0, 0, 1, 0}},
      {"a volume set next to a retrigger skips the row tick's count",
       {note(49, 0, 0x1B, 0x03), fx(0x1B, 0x03, 0x30)}, 4, restarted, {1, 0, 1, 0, 0, 0, 1, 0}},
      // Instrument 1 fades by 4096 a tick, instrument 2 by 16384.
      {"a key-off with another instrument fades by the playing one's fadeout, also under the next note",
       {note(49, 0, 0, 0), MxmCell{97, 2, 0, 0, 0}, MxmCell{49, 0, 0, 0, 0}, {}, {}}, 1, heard_volume,
       {128, 128, 112, 96, 80}, [](MxmSong& s) {
         s.instruments[0].fadeout = 4096;
         s.instruments.push_back(music_test::simple_instrument());
         s.instruments[1].fadeout = 16384;
       }},
      // Instrument 1's envelope falls from 64 to 0 in two ticks and rises to 32 in two more;
      // instrument 2 has none.
      {"a tone portamento with another instrument number restarts the playing instrument's envelope",
       {note(49, 0, 0, 0), MxmCell{61, 2, 0, 0x03, 0x10}, {}}, 3, heard_volume, {128, 64, 0, 128, 64, 0, 32, 64, 64},
       [](MxmSong& s) {
         s.instruments[0].volume_envelope = MxmEnvelopeData{{{2, 64}, {2, 0}, {0, 32}}, 255, 0, 255};
         s.instruments.push_back(music_test::simple_instrument());
       }},
      // C-4 is period 6848 in the Amiga table; the portamento takes 128 off it a tick, and the
      // semitone above lies past 6653 (half way to C#4).
      {"with the Amiga table a tone portamento without glissando is heard as it slides",
       {note(49, 0, 0, 0), {}, note(61, 0, 0x03, 0x08)}, 3, heard_pitch,
       {6848, 6848, 6848, 6848, 6848, 6848, 6848, 6720, 6592}, amiga_table},
      {"with the Amiga table E3 glissando hears the tone portamento in semitones",
       {note(49, 0, 0, 0), fx(0x27, 1), note(61, 0, 0x03, 0x08)}, 3, heard_pitch,
       {6848, 6848, 6848, 6848, 6848, 6848, 6848, 6848, note_pitch(false, 50, 0)}, amiga_table},
      // G-7 (92) an eighth of a semitone sharp; arpeggio 37 at speed 4 plays the note, +7, +3.
      {"an arpeggio note above C-8 is heard as C-8 without the note's finetune",
       {note(92, 0, 0x00, 0x37)}, 4, heard_pitch, {-11072, -11072, -12288, -11840},
       [](MxmSong& s) { s.instruments[0].samples[0].pitch_offset = 64; }},
      // Instrument 1 has no volume envelope and fades by 8192 a tick.
      {"K00 beside a note drops the note and fades as a key-off with an instrument does",
       {note(49, 0, 0, 0), MxmCell{61, 1, 0, 0x14, 0}, {}}, 2, heard_volume, {128, 128, 128, 96, 64, 32}, fadeout_8192},
      {"K00 beside a note does not strike it",
       {note(49, 0, 0, 0), MxmCell{61, 1, 0, 0x14, 0}}, 2, restarted, {1, 0, 0, 0}},
      {"K00 beside a volume fades from that volume",
       {note(49, 0, 0, 0), fx(0x14, 0, 0x30), {}}, 2, heard_volume, {128, 128, 64, 48, 32, 16}, fadeout_8192},
      // Pitch 0 is C-4, -3072 C-5, 3072 C-3; a portamento speed s moves it 16 s a tick.
      {"a tone portamento beside a volume-column one loses its parameter, and the column's speed slides twice",
       {note(49, 0, 0, 0), note(61, 0xF2, 0x03, 0xFF)}, 3, pitch, {0, 0, 0, 0, -1024, -2048}},
      {"a plain note leaves the portamento target for a later portamento without a note",
       {note(49, 0, 0, 0), note(61, 0, 0x03, 0x10), note(49, 0, 0, 0), fx(0x03, 0)}, 2, pitch,
       {0, 0, 0, -256, 0, 0, 0, -256}},
      {"once a slide up in pitch has reached its target, a pitch moved below it jumps back",
       {note(49, 0, 0, 0), note(61, 0, 0x03, 0xFF), fx(0x02, 0x04), fx(0x03, 0x01)}, 2, pitch,
       {0, 0, 0, -3072, -3072, -3008, -3008, -3072}},
      // F8 would slide 2048 a tick; the note delay keeps the speed of 16 from the row before.
      {"a note delayed beside a volume-column portamento is struck and slides to the old target",
       {note(49, 0, 0, 0), note(61, 0, 0x03, 0x10), MxmCell{37, 0, 0xF8, 0x31, 2}}, 4, pitch,
       {0, 0, 0, 0, 0, -256, -512, -768, -768, -1024, 3072, 2816}},
      {"E90 strikes the note again on the row's own tick",
       {note(49, 0, 0, 0), fx(0x2D, 0)}, 3, restarted, {1, 0, 0, 1, 0, 0}},
  };
  for (const Rule& rule : rules) EXPECT_EQ(first_difference(rule), "") << rule.name;
}

}  // namespace
