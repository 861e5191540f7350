// The opening piece: D minor, i - VI - III - VII (Dm, Bb, F, C), sixteen slow rows a chord, one
// pattern that loops. A pad holds the chords and swells into each, the bass walks the roots, a
// bell arpeggio climbs and falls with its echo further right, a soft pulse beats on the root and
// the pad sings a slow melody above, gliding between its notes.
#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/score.h"
#include "tools/forge/modules/songs.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {
namespace {

enum Instrument : std::uint8_t { pad_sound = 1, bass_sound, bell_sound, pulse_sound };
enum Channel : std::uint32_t { pad_low, pad_mid, pad_high, bass_line, bells, bell_echo, beat, melody };

constexpr std::uint32_t channels = 8;
constexpr std::uint32_t sample_values = 125824;
constexpr std::uint32_t rows_per_chord = 16;

// Each chord: its pad voicing (voices move by step), its bass (root, second note, passing
// note into the next chord) and the tones its arpeggio runs over.
struct Chord {
  std::uint8_t pad[3];
  std::uint8_t bass[3];
  std::uint8_t arpeggio[5];
};

constexpr std::uint8_t n(int octave, int semitone) { return note_number(octave, semitone); }
constexpr int C = 0, Cs = 1, D = 2, E = 4, F = 5, G = 7, A = 9, Bb = 10, B = 11;

constexpr Chord chords[4] = {
    {{n(3, D), n(3, F), n(3, A)}, {n(2, D), n(1, A), n(2, C)}, {n(4, D), n(4, A), n(5, D), n(5, F), n(5, A)}},
    {{n(3, D), n(3, F), n(3, Bb)}, {n(1, Bb), n(2, F), n(1, A)}, {n(4, Bb), n(5, D), n(5, F), n(5, Bb), n(6, D)}},
    {{n(3, C), n(3, F), n(3, A)}, {n(1, F), n(2, C), n(1, B)}, {n(4, F), n(4, A), n(5, C), n(5, F), n(5, A)}},
    {{n(3, C), n(3, E), n(3, G)}, {n(2, C), n(1, G), n(2, Cs)}, {n(4, C), n(4, G), n(5, C), n(5, E), n(5, G)}},
};

// The melody: (row, note, glide) - a glide slides into the note from the one before.
struct MelodyNote {
  std::uint32_t row;
  std::uint8_t note;
  bool glide;
};
constexpr MelodyNote tune[] = {
    {0, n(4, A), false}, {6, n(5, C), true},  {8, n(5, D), false},  {14, n(5, C), false},
    {16, n(5, D), false},      {20, n(5, F), true},  {26, n(5, E), false}, {28, n(5, D), false},
    {32, n(5, C), false},      {38, n(4, A), false}, {40, n(5, C), false}, {44, n(5, F), true},
    {48, n(5, E), false},      {54, n(5, D), true},  {56, n(5, C), false}, {60, n(5, E), false},
};

void write_chords(Pattern& p) {
  constexpr std::uint32_t pad_channels[3] = {pad_low, pad_mid, pad_high};
  constexpr int arpeggio_steps[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (std::uint32_t c = 0; c < 4; ++c) {
    const Chord& chord = chords[c];
    const std::uint32_t first = c * rows_per_chord;
    for (int v = 0; v < 3; ++v) {
      // Each chord comes in soft and swells over its first half.
      p.note(first, pad_channels[v], chord.pad[v], pad_sound, 22);
      for (std::uint32_t r = 1; r < 8; ++r) p.effect(first + r, pad_channels[v], fx::fine_volume_up, 2);
    }
    p.note(first, bass_line, chord.bass[0], bass_sound, 44);
    p.note(first + 8, bass_line, chord.bass[1], bass_sound, 34);
    p.note(first + 14, bass_line, chord.bass[2], bass_sound, 30);
    for (std::uint32_t step = 0; step < 8; ++step)
      p.note(first + 2 * step, bells, chord.arpeggio[arpeggio_steps[step]], bell_sound, step == 0 ? 36 : 26);
    // The pulse: strong on the chord, lighter on the other beats, a ghost before the next chord.
    constexpr int beat_loudness[4] = {40, 22, 30, 22};
    for (std::uint32_t beat_row = 0; beat_row < 4; ++beat_row)
      p.note(first + 4 * beat_row, beat, chord.bass[0] + 12, pulse_sound, beat_loudness[beat_row]);
    p.note(first + 14, beat, chord.bass[0] + 12, pulse_sound, 14);
  }
}

void write_melody(Pattern& p) {
  for (const MelodyNote& m : tune) {
    if (m.glide) {
      p.glide_to(m.row, melody, m.note, 0x02);
    } else {
      p.note(m.row, melody, m.note, pad_sound, 34);
    }
    // Vibrato once the note has settled: slow and shallow.
    for (std::uint32_t r = m.row + 2; r < m.row + 4 && r < 64; ++r)
      if (p.at(r, melody).note == 0) p.effect(r, melody, fx::vibrato, 0x31);
  }
}

}  // namespace

music::MxmSong morceau1() {
  music::MxmSong song;
  song.channel_count = channels;
  song.speed = 14;
  song.tempo = 125;
  song.linear_table = true;
  song.keep_channel_panning = true;
  song.orders = {0};

  const std::uint32_t bass_values = 16000;
  const std::uint32_t bell_values = 30000;
  const std::uint32_t pulse_values = 9000;
  const std::uint32_t pad_values = sample_values - bass_values - bell_values - pulse_values;
  song.instruments.push_back(instrument_of(pad(pad_values, 3, 1400, 900)));
  song.instruments.push_back(instrument_of(bass(bass_values, 900, 300)));
  song.instruments.push_back(instrument_of(fm_bell(bell_values, 7, 2, 3 * unit)));
  song.instruments.push_back(instrument_of(soft_pulse(pulse_values)));

  Pattern p(64, channels);
  // Pads spread across the middle, the bell left and its echo right, the melody a little right.
  p.effect(0, pad_low, fx::set_panning, 96);
  p.effect(0, pad_high, fx::set_panning, 160);
  write_chords(p);
  p.effect(1, bells, fx::set_panning, 80);
  p.effect(1, melody, fx::set_panning, 150);
  p.echo(bells, bell_echo, 3, 45);
  p.effect(1, bell_echo, fx::set_panning, 190);
  write_melody(p);
  song.patterns.push_back(p.take());
  return song;
}

}  // namespace forge::modules
