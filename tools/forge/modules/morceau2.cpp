// The groove: A minor at four rows a beat (about 122 beats a minute), sixteen rows a bar, four
// bars a pattern. An intro of drums, bass and an arpeggiated chord; two patterns of the melody
// over i - VI - III - VII (Am, F, C, G); a breakdown of long notes over VI - VII - i; a climax
// through iv - VI - VII - V that turns back into the first melody. Every fourth bar ends in a
// drum fill. The melody, the chord arpeggio and the snare have echoes a few rows later, quieter.
#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/score.h"
#include "tools/forge/modules/songs.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {
namespace {

enum Instrument : std::uint8_t { kick_sound = 1, snare_sound, hat_sound, bass_sound, lead_sound };
enum Channel : std::uint32_t {
  kick_line, snare_line, hat_line, bass_line, lead, lead_echo, chord_arp, arp_echo,
  stab_low, stab_mid, stab_high, harmony, harmony_echo, open_hat, snare_echo, toms
};

constexpr std::uint32_t channels = 16;
constexpr std::uint32_t sample_values = 26448;
constexpr std::uint32_t bar = 16;
constexpr Key key = minor_key(9);  // A minor

// The chords of a pattern's four bars, as scale degrees (0 = i).
struct Harmony {
  int degrees[4];
};
constexpr Harmony main_harmony = {{0, 5, 2, 6}};   // Am F C G
constexpr Harmony breakdown_harmony = {{5, 6, 0, 0}};  // F G Am Am
constexpr Harmony climax_harmony = {{3, 5, 6, 4}};     // Dm F G E

// A chord's three notes on a degree, in octave 4; degree 4 is taken major (E, G#, B).
void triad(int degree, std::uint8_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = degree_note(key, degree + 2 * i, 4);
  if (degree == 4) out[1] = static_cast<std::uint8_t>(out[1] + 1);
}
// The arpeggio parameter of a chord: its third and fifth above the root, in semitones.
std::uint8_t arpeggio_of(int degree) {
  std::uint8_t t[3];
  triad(degree, t);
  return static_cast<std::uint8_t>(((t[1] - t[0]) << 4) | (t[2] - t[0]));
}

struct Groove {
  bool kick = true;
  bool snare = true;
  bool busy_hats = false;
  bool open_hats = false;
};

void write_drums(Pattern& p, const Groove& g) {
  for (std::uint32_t b = 0; b < 4; ++b) {
    const std::uint32_t first = b * bar;
    const bool fill = b == 3;
    if (g.kick) {
      for (std::uint32_t r : {0u, 8u, 10u}) p.note(first + r, kick_line, note_number(4, 0), kick_sound, r == 10 ? 44 : 58);
      if (b == 1 || b == 2) p.note(first + 14, kick_line, note_number(4, 0), kick_sound, 36);
    }
    if (g.snare) {
      p.note(first + 4, snare_line, note_number(4, 0), snare_sound, 50);
      if (!fill) p.note(first + 12, snare_line, note_number(4, 0), snare_sound, 50);
      p.note(first + 7, snare_line, note_number(4, 0), snare_sound, 14);  // ghost note
    }
    for (std::uint32_t r = 0; r < bar; r += g.busy_hats ? 1 : 2) {
      if (fill && r >= 12) break;
      const int loudness = r % 4 == 2 ? 40 : (r % 2 == 0 ? 28 : 16);
      p.note(first + r, hat_line, note_number(4, 0), hat_sound, loudness);
    }
    if (g.open_hats)
      for (std::uint32_t r = 2; r < bar; r += 4)
        if (!(fill && r >= 12)) p.note(first + r, open_hat, note_number(3, 0), hat_sound, 22);
    if (fill) {
      // Sixteenths on the snare rising in volume, toms falling under them.
      for (std::uint32_t r = 12; r < 16; ++r) {
        p.note(first + r, snare_line, note_number(4, 0), snare_sound, 26 + 8 * static_cast<int>(r - 12));
        p.note(first + r, toms, note_number(5, 7) - 3 * static_cast<int>(r - 12), kick_sound, 40);
      }
    }
  }
}

// The bass in detached eighths: the root, its octave on the offbeat of beat two, and a passing note from
// the scale into the next bar's root.
void write_bass(Pattern& p, const Harmony& h, int next_degree) {
  for (std::uint32_t b = 0; b < 4; ++b) {
    const int degree = h.degrees[b];
    const int following = b < 3 ? h.degrees[b + 1] : next_degree;
    const std::uint8_t root = degree_note(key, degree, 2);
    for (std::uint32_t r = 0; r < bar; r += 2) {
      std::uint8_t note = root;
      if (r == 6 || r == 12) note = static_cast<std::uint8_t>(root + 12);
      if (r == 14) note = degree_note(key, following + (following > degree ? -1 : 1), 2);
      p.note(b * bar + r, bass_line, note, bass_sound, r == 0 ? 52 : 42);
      // Let go halfway through the next row: three quarters of the eighth.
      p.effect(b * bar + r + 1, bass_line, fx::note_cut, 3);
    }
  }
}

// The chord arpeggio: one held note a bar, its chord spun by the arpeggio effect.
void write_arpeggio(Pattern& p, const Harmony& h, int loudness) {
  for (std::uint32_t b = 0; b < 4; ++b) {
    const std::uint8_t root = degree_note(key, h.degrees[b], 4);
    p.note(b * bar, chord_arp, root, lead_sound, loudness);
    for (std::uint32_t r = 0; r < bar; ++r) p.effect(b * bar + r, chord_arp, fx::arpeggio, arpeggio_of(h.degrees[b]));
  }
  p.echo(chord_arp, arp_echo, 3, 50);
}

// Off-beat chord stabs, cut short.
void write_stabs(Pattern& p, const Harmony& h) {
  constexpr std::uint32_t stab_channels[3] = {stab_low, stab_mid, stab_high};
  for (std::uint32_t b = 0; b < 4; ++b) {
    std::uint8_t t[3];
    triad(h.degrees[b], t);
    for (std::uint32_t r = 2; r < bar; r += 4)
      for (int v = 0; v < 3; ++v) {
        p.note(b * bar + r, stab_channels[v], t[v], lead_sound, 18);
        p.effect(b * bar + r, stab_channels[v], fx::note_cut, 2);
      }
  }
}

// A melody as (row, scale degree above the tonic in octave 5, length in rows); lengths of 4 or
// more get vibrato once they have settled.
struct Phrase {
  std::uint32_t row;
  int degree;
  std::uint32_t length;
};

void write_melody(Pattern& p, std::uint32_t channel, const Phrase* notes, std::size_t count, int octave, int loudness) {
  for (std::size_t i = 0; i < count; ++i) {
    const Phrase& m = notes[i];
    p.note(m.row, channel, degree_note(key, m.degree, octave), lead_sound, loudness);
    if (m.length >= 4)
      for (std::uint32_t r = m.row + 2; r < m.row + m.length && r < 64; ++r) p.effect(r, channel, fx::vibrato, 0x52);
    const std::uint32_t end = m.row + m.length;
    const bool next_starts = i + 1 < count && notes[i + 1].row == end;
    if (!next_starts && end < 64) p.note(end, channel, key_off, 0);
  }
}

constexpr Phrase melody_a[] = {
    {0, 4, 3},   {3, 2, 3},   {6, 0, 2},   {8, 2, 6},   {14, 4, 2},  {16, 5, 6},  {22, 4, 2},
    {24, 2, 4},  {28, 0, 4},  {32, 2, 3},  {35, 4, 3},  {38, 7, 2},  {40, 6, 8},  {48, 4, 3},
    {51, 3, 3},  {54, 1, 2},  {56, 1, 6},  {62, -1, 2},
};
constexpr Phrase melody_b[] = {
    {0, 7, 2},   {2, 6, 2},   {4, 4, 4},   {8, 7, 2},   {10, 9, 6},  {16, 8, 3},  {19, 7, 3},
    {22, 5, 2},  {24, 7, 8},  {32, 9, 4},  {36, 7, 2},  {38, 6, 2},  {40, 4, 8},  {48, 5, 4},
    {52, 6, 4},  {56, 4, 8},
};
constexpr Phrase melody_long[] = {
    {0, 0, 12},  {12, 2, 4},  {16, 1, 12}, {28, 3, 4},  {32, 2, 16}, {48, 4, 12}, {60, 5, 4},
};
constexpr Phrase melody_climax[] = {
    {0, 7, 3},   {3, 8, 3},   {6, 10, 2},  {8, 9, 6},   {14, 8, 2},  {16, 7, 3},  {19, 8, 3},
    {22, 9, 2},  {24, 12, 8}, {32, 11, 3}, {35, 9, 3},  {38, 8, 2},  {40, 9, 8},  {48, 8, 4},
    {52, 6, 4},  {56, 4, 4},  {60, 6, 4},
};

template <std::size_t N>
void write_lead(Pattern& p, const Phrase (&notes)[N], int octave, int loudness) {
  write_melody(p, lead, notes, N, octave, loudness);
  p.echo(lead, lead_echo, 3, 40);
}

void release_unused(Pattern& p) {
  for (std::uint32_t c : {lead, lead_echo, chord_arp, arp_echo, harmony, harmony_echo}) p.release_if_unused(c);
}

void set_stereo(Pattern& p) {
  p.effect(0, lead_echo, fx::set_panning, 200);
  p.effect(0, arp_echo, fx::set_panning, 60);
  p.effect(0, open_hat, fx::set_panning, 170);
  p.effect(0, hat_line, fx::set_panning, 110);
  p.effect(0, stab_low, fx::set_panning, 90);
  p.effect(0, stab_high, fx::set_panning, 166);
  p.effect(0, harmony, fx::set_panning, 100);
  p.effect(0, harmony_echo, fx::set_panning, 220);
  p.effect(0, toms, fx::set_panning, 150);
}

}  // namespace

music::MxmSong morceau2() {
  music::MxmSong song;
  song.channel_count = channels;
  song.speed = 6;
  song.tempo = 125;
  song.linear_table = false;
  song.keep_channel_panning = true;
  song.orders = {0, 1, 2, 3, 1, 4};
  song.restart = 1;

  const std::uint32_t kick_values = 3400;
  const std::uint32_t snare_values = 4000;
  const std::uint32_t hat_values = 2000;
  const std::uint32_t bass_values = 3584;
  const std::uint32_t lead_values = sample_values - kick_values - snare_values - hat_values - bass_values;
  song.instruments.push_back(instrument_of(kick(kick_values, 160, 48, 11)));
  song.instruments.push_back(instrument_of(snare(snare_values, 23)));
  song.instruments.push_back(instrument_of(hat(hat_values, 14, 37)));
  song.instruments.push_back(instrument_of(bass(bass_values, 1400, 420)));
  song.instruments.push_back(instrument_of(square_lead(lead_values, 2600)));

  {  // 0: the intro, drums without snare, the bass and the arpeggio.
    Pattern p(64, channels);
    set_stereo(p);
    write_drums(p, {.kick = true, .snare = false});
    write_bass(p, main_harmony, main_harmony.degrees[0]);
    write_arpeggio(p, main_harmony, 30);
    release_unused(p);
    song.patterns.push_back(p.take());
  }
  {  // 1: the first melody.
    Pattern p(64, channels);
    set_stereo(p);
    write_drums(p, {.open_hats = true});
    write_bass(p, main_harmony, main_harmony.degrees[0]);
    write_arpeggio(p, main_harmony, 20);
    write_lead(p, melody_a, 4, 44);
    release_unused(p);
    song.patterns.push_back(p.take());
  }
  {  // 2: the answer, over stabs, hats in sixteenths.
    Pattern p(64, channels);
    set_stereo(p);
    write_drums(p, {.busy_hats = true, .open_hats = true});
    write_bass(p, main_harmony, breakdown_harmony.degrees[0]);
    write_stabs(p, main_harmony);
    write_lead(p, melody_b, 4, 44);
    release_unused(p);
    song.patterns.push_back(p.take());
  }
  {  // 3: the breakdown, no kick, long notes.
    Pattern p(64, channels);
    set_stereo(p);
    write_drums(p, {.kick = false, .snare = true});
    write_bass(p, breakdown_harmony, main_harmony.degrees[0]);
    write_arpeggio(p, breakdown_harmony, 26);
    write_lead(p, melody_long, 4, 40);
    release_unused(p);
    song.patterns.push_back(p.take());
  }
  {  // 4: the climax, the melody high with a harmony a third under it.
    Pattern p(64, channels);
    set_stereo(p);
    write_drums(p, {.busy_hats = true, .open_hats = true});
    write_bass(p, climax_harmony, main_harmony.degrees[0]);
    write_stabs(p, climax_harmony);
    write_lead(p, melody_climax, 4, 44);
    Phrase under[std::size(melody_climax)];
    for (std::size_t i = 0; i < std::size(melody_climax); ++i)
      under[i] = {melody_climax[i].row, melody_climax[i].degree - 2, melody_climax[i].length};
    write_melody(p, harmony, under, std::size(under), 4, 28);
    p.echo(harmony, harmony_echo, 3, 40);
    release_unused(p);
    song.patterns.push_back(p.take());
  }
  return song;
}

}  // namespace forge::modules
