// The finale: C minor at sixteen rows a beat (about 99 beats a minute at this speed), one bar a
// pattern. i - VI - III - VII (Cm, Ab, Eb, Bb) carries the song; the breakdown turns on VI - VII
// - i and the build climbs through iv to V (G major) before the climax.
//
// Form, in bars: intro (pads, bells, plucked arpeggio) 4; groove A 4; melody B 8; breakdown 4;
// build 1 (a bar of three beats and a bar of one); climax 8; melody B again 8; groove A again 4;
// the intro's calm and a final chord 4. Every fourth bar ends in a drum fill, every section starts on a crash.
#include <iterator>
#include <utility>

#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/score.h"
#include "tools/forge/modules/songs.h"
#include "tools/forge/modules/tuning.h"

namespace forge::modules {
namespace {

enum Instrument : std::uint8_t {
  kick_sound = 1, snare_sound, clap_sound, closed_hat_sound, open_hat_sound, crash_sound, tom_sound, shaker_sound,
  riser_sound, bass_sound, keys_sound, pad_sound, strings_sound, lead_sound, bell_sound, pluck_sound, saw_lead_sound
};
enum Channel : std::uint32_t {
  kick_line, snare_line, hats, cymbals, toms, bass_line, chord_low, chord_mid, chord_high, strings_line, lead,
  lead_echo, bells, arp
};

constexpr std::uint32_t channels = 14;
constexpr std::uint32_t sample_values = 219872;
constexpr std::uint32_t sixteenth = 4;  // rows
constexpr std::uint32_t beat = 16;
constexpr Key key = minor_key(0);  // C minor
constexpr std::uint8_t drum_note = note_number(4, 0);

enum class Drums { none, light, groove, busy, build };
enum class Fill { none, small, big, roll };
enum class Chords { none, pads, keys };
enum class Arp { none, pluck, chip };

// A melody note at sixteenth `at` of a four-bar phrase, `degree` above the tonic of octave 5.
struct Phrase {
  std::uint32_t at;
  int degree;
  std::uint32_t length;  // sixteenths
};

struct Melody {
  const Phrase* notes = nullptr;
  std::size_t count = 0;
  std::uint32_t bar = 0;  // which bar of the phrase this pattern plays
  std::uint8_t sound = lead_sound;
};

struct BarPlan {
  std::uint32_t rows = 64;
  int degree = 0;       // the chord
  int next_degree = 0;  // the next bar's chord, for the bass's passing note
  bool major = false;   // the chord's third raised (V)
  Drums drums = Drums::none;
  Fill fill = Fill::none;
  bool crash = false;
  bool bass = false;
  bool long_bass = false;
  Chords chords = Chords::none;
  int chord_loudness = 30;
  bool strings = false;
  bool bells = false;
  Arp arp = Arp::none;
  bool riser = false;
  bool fade_out = false;
  Melody melody = {};
};

// --- Harmony ---

void triad(const BarPlan& bar, int octave, std::uint8_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = degree_note(key, bar.degree + 2 * i, octave);
  if (bar.major) out[1] = static_cast<std::uint8_t>(out[1] + 1);
}

// The chord's inversion nearest G-3 .. G-4, so that the chord voices move little.
void voicing(const BarPlan& bar, std::uint8_t out[3]) {
  std::uint8_t t[3];
  triad(bar, 3, t);
  // Tones below G-3 go up an octave, then sorted: each chord sits in the same octave span.
  for (std::uint8_t& n : t)
    if (n < note_number(3, 7)) n = static_cast<std::uint8_t>(n + 12);
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (t[j] < t[i]) std::swap(t[i], t[j]);
  for (int i = 0; i < 3; ++i) out[i] = t[i];
}

std::uint8_t arpeggio_parameter(const BarPlan& bar) {
  std::uint8_t t[3];
  triad(bar, 4, t);
  return static_cast<std::uint8_t>(((t[1] - t[0]) << 4) | (t[2] - t[0]));
}

// --- Drums ---

void write_fill(Pattern& p, Fill fill) {
  const std::uint32_t from = p.rows() - beat;
  if (fill == Fill::small) {
    for (std::uint32_t r = from; r < p.rows(); r += sixteenth)
      p.note(r, snare_line, drum_note, snare_sound, 30 + static_cast<int>(r - from) * 2);
    p.note(p.rows() - 2, snare_line, drum_note, snare_sound, 56);
  } else if (fill == Fill::big) {
    for (std::uint32_t r = from; r < p.rows(); r += 2)
      p.note(r, snare_line, drum_note, snare_sound, 24 + static_cast<int>(r - from) * 2);
    for (std::uint32_t k = 0; k < 4; ++k)
      p.note(from + k * sixteenth, toms, static_cast<std::uint8_t>(note_number(4, 7) - 3 * k), tom_sound, 50);
  } else if (fill == Fill::roll) {
    // A press roll on every row, swelling to the downbeat.
    for (std::uint32_t r = 0; r < p.rows(); ++r)
      p.note(r, snare_line, drum_note, snare_sound, 16 + static_cast<int>(r) * 3);
  }
}

void write_drums(Pattern& p, const BarPlan& bar) {
  const std::uint32_t rows = bar.rows;
  const std::uint32_t fill_from = bar.fill == Fill::none ? rows : rows - beat;
  if (bar.crash) p.note(0, cymbals, drum_note, crash_sound, 44);
  switch (bar.drums) {
    case Drums::none:
      break;
    case Drums::light:
      for (std::uint32_t r = 0; r < fill_from; r += sixteenth)
        p.note(r, hats, drum_note, shaker_sound, r % 8 == 4 ? 34 : 20);
      break;
    case Drums::build:
      for (std::uint32_t r = 0; r < rows; r += beat) p.note(r, kick_line, drum_note, kick_sound, 50);
      for (std::uint32_t r = 0; r < rows; r += r < rows / 2 ? 8 : 4)
        p.note(r, snare_line, drum_note, snare_sound, 18 + static_cast<int>(r * 36 / rows));
      break;
    case Drums::groove:
    case Drums::busy: {
      // Kick on 1, the "a" of 2 and the "and" of 3; snare (or clap) on 2 and 4; hats in eighths
      // or sixteenths with the offbeats leaning; an open hat before the bar line.
      for (std::uint32_t r : {0u, 24u, 40u})
        if (r < fill_from) p.note(r, kick_line, drum_note, kick_sound, r == 0 ? 60 : 50);
      const std::uint8_t back = bar.drums == Drums::busy ? clap_sound : snare_sound;
      for (std::uint32_t r : {16u, 48u})
        if (r < fill_from) p.note(r, snare_line, drum_note, back, 52);
      for (std::uint32_t r : {28u, 60u})
        if (r < fill_from) p.note(r, snare_line, drum_note, snare_sound, 12);
      const std::uint32_t hat_step = bar.drums == Drums::busy ? sixteenth : 2 * sixteenth;
      for (std::uint32_t r = 0; r < fill_from; r += hat_step) {
        const int loudness = r % 16 == 8 ? 40 : (r % 8 == 0 ? 28 : 18);
        p.note(r, hats, drum_note, closed_hat_sound, loudness);
      }
      if (fill_from == rows) p.note(56, cymbals, drum_note, open_hat_sound, 30);
      break;
    }
  }
  write_fill(p, bar.fill);
}

// --- Bass, chords and the rest of the band ---

void write_bass(Pattern& p, const BarPlan& bar) {
  const std::uint8_t root = degree_note(key, bar.degree, 2);
  if (bar.long_bass) {
    p.note(0, bass_line, root, bass_sound, 50);
    return;
  }
  // Sixteenths 0, 3, 6, 8, 10 and 14 on the root, 12 an octave up, 15 a passing note from the
  // scale towards the next chord; each note let go before the next.
  constexpr std::uint32_t hits[] = {0, 3, 6, 8, 10, 12, 14};
  for (std::uint32_t h : hits) {
    const std::uint32_t r = h * sixteenth;
    if (r >= bar.rows) break;
    p.note(r, bass_line, h == 12 ? static_cast<std::uint8_t>(root + 12) : root, bass_sound, h == 0 ? 48 : 40);
    p.note(r + 3, bass_line, key_off, 0);
  }
  if (bar.rows == 64) {
    const int step = bar.next_degree > bar.degree ? -1 : 1;
    p.note(60, bass_line, degree_note(key, bar.next_degree + step, 2), bass_sound, 40);
    p.note(63, bass_line, key_off, 0);
  }
}

void write_chords(Pattern& p, const BarPlan& bar) {
  constexpr std::uint32_t voices[3] = {chord_low, chord_mid, chord_high};
  std::uint8_t v[3];
  voicing(bar, v);
  if (bar.chords == Chords::pads) {
    for (int i = 0; i < 3; ++i) {
      p.note(0, voices[i], v[i], pad_sound, bar.chord_loudness);
      // A fade over the whole bar: one step down every fourth row.
      if (bar.fade_out)
        for (std::uint32_t r = 8; r < bar.rows; r += 4) p.effect(r, voices[i], fx::volume_slide, 0x01);
    }
  } else if (bar.chords == Chords::keys) {
    // Off-beat stabs: the "and" of every beat, and a push before the bar line.
    for (std::uint32_t r : {8u, 24u, 40u, 56u, 62u})
      for (int i = 0; i < 3; ++i) p.note(r, voices[i], v[i], keys_sound, r == 62 ? 14 : 22);
  }
}

void write_strings(Pattern& p, const BarPlan& bar) {
  // The chord's third above, swelling in over the first half of the bar.
  std::uint8_t t[3];
  triad(bar, 5, t);
  p.note(0, strings_line, t[1], strings_sound, 8);
  for (std::uint32_t r = 1; r <= 16 && r < bar.rows; ++r) p.effect(r, strings_line, fx::volume_slide, 0x10);
  if (bar.fade_out)
    for (std::uint32_t r = bar.rows / 2; r < bar.rows; r += 2) p.effect(r, strings_line, fx::volume_slide, 0x01);
}

void write_bells(Pattern& p, const BarPlan& bar) {
  std::uint8_t t[3];
  triad(bar, 5, t);
  const std::uint8_t line[] = {t[0], t[2], t[1], t[2], static_cast<std::uint8_t>(t[0] + 12), t[2]};
  constexpr std::uint32_t rows[] = {0, 16, 24, 32, 48, 56};
  for (std::size_t i = 0; i < std::size(rows); ++i)
    if (rows[i] < bar.rows) p.note(rows[i], bells, line[i], bell_sound, i == 0 ? 34 : 24);
}

void write_arp(Pattern& p, const BarPlan& bar) {
  if (bar.arp == Arp::chip) {
    // One held note whose chord the tracker spins on every tick.
    std::uint8_t t[3];
    triad(bar, 4, t);
    p.note(0, arp, t[0], lead_sound, 16);
    for (std::uint32_t r = 0; r < bar.rows; ++r) p.effect(r, arp, fx::arpeggio, arpeggio_parameter(bar));
    return;
  }
  // Plucks in sixteenths up two octaves of the chord and back.
  std::uint8_t t[3];
  triad(bar, 4, t);
  const std::uint8_t tones[] = {t[0], t[1], t[2], static_cast<std::uint8_t>(t[0] + 12),
                                static_cast<std::uint8_t>(t[1] + 12), static_cast<std::uint8_t>(t[2] + 12)};
  constexpr int order[16] = {0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 3, 2, 1};
  for (std::uint32_t s = 0; s * sixteenth < bar.rows; ++s)
    p.note(s * sixteenth, arp, tones[order[s]], pluck_sound, s % 4 == 0 ? 34 : 22);
}

void write_melody(Pattern& p, const Melody& m) {
  const std::uint32_t first = m.bar * 16;
  for (std::size_t i = 0; i < m.count; ++i) {
    const Phrase& n = m.notes[i];
    if (n.at < first || n.at >= first + 16) continue;
    const std::uint32_t row = (n.at - first) * sixteenth;
    const std::uint8_t note = degree_note(key, n.degree, 5);
    const bool follows = i > 0 && m.notes[i - 1].at + m.notes[i - 1].length == n.at && n.at != first;
    if (n.length >= 8 && follows) {
      p.glide_to(row, lead, note, 0x0C);  // long notes are reached by a slide from the last
    } else {
      p.note(row, lead, note, m.sound, m.sound == lead_sound ? 34 : 30);
    }
    const std::uint32_t end = row + n.length * sixteenth;
    if (n.length >= 4)
      for (std::uint32_t r = row + 8; r < end && r < 64; ++r) p.effect(r, lead, fx::vibrato, 0x42);
    const bool next_starts = i + 1 < m.count && m.notes[i + 1].at == n.at + n.length;
    if (!next_starts && end < 64) p.note(end, lead, key_off, 0);
  }
  p.echo(lead, lead_echo, 3 * sixteenth, 36);
}

constexpr Phrase melody_b1[] = {
    {0, 4, 6},   {6, 2, 2},   {8, 4, 4},   {12, 7, 4},  {16, 5, 6},  {22, 4, 2},  {24, 2, 4},  {28, 0, 4},
    {32, 1, 3},  {35, 2, 3},  {38, 4, 2},  {40, 6, 8},  {48, 5, 4},  {52, 4, 4},  {56, 3, 6},  {62, 1, 2},
};
constexpr Phrase melody_b2[] = {
    {0, 7, 4},   {4, 6, 2},   {6, 7, 2},   {8, 9, 8},   {16, 8, 4},  {20, 7, 4},  {24, 5, 8},  {32, 4, 2},
    {34, 5, 2},  {36, 6, 4},  {40, 7, 4},  {44, 9, 4},  {48, 8, 8},  {56, 6, 4},  {60, 8, 4},
};
constexpr Phrase melody_climax[] = {
    {0, 9, 6},   {6, 8, 2},   {8, 7, 4},   {12, 11, 4}, {16, 12, 6}, {22, 11, 2}, {24, 9, 8},  {32, 8, 3},
    {35, 9, 3},  {38, 11, 2}, {40, 13, 8}, {48, 12, 4}, {52, 11, 4}, {56, 10, 4}, {60, 8, 4},
};
constexpr Phrase melody_climax_end[] = {
    {0, 9, 6},   {6, 8, 2},   {8, 7, 4},   {12, 11, 4}, {16, 12, 6}, {22, 11, 2}, {24, 9, 8},  {32, 8, 3},
    {35, 9, 3},  {38, 11, 2}, {40, 13, 8}, {48, 12, 2}, {50, 11, 14},
};

template <std::size_t N>
Melody melody_of(const Phrase (&notes)[N], std::uint32_t bar, std::uint8_t sound = lead_sound) {
  return {notes, N, bar, sound};
}

music::MxmPatternData write_bar(const BarPlan& bar) {
  Pattern p(bar.rows, channels);
  // Lead a little left and its echo right; chords spread; bells and arpeggio apart.
  p.effect(0, lead_echo, fx::set_panning, 200);
  p.effect(0, chord_low, fx::set_panning, 84);
  p.effect(0, chord_high, fx::set_panning, 172);
  p.effect(0, bells, fx::set_panning, 72);
  p.effect(0, arp, fx::set_panning, 184);
  p.effect(0, hats, fx::set_panning, 150);
  write_drums(p, bar);
  if (bar.bass) write_bass(p, bar);
  if (bar.chords != Chords::none) write_chords(p, bar);
  if (bar.strings) write_strings(p, bar);
  if (bar.bells) write_bells(p, bar);
  if (bar.arp != Arp::none) write_arp(p, bar);
  // Nine semitones down the riser lasts the build's 64 rows, peaking on the climax's first beat.
  if (bar.riser) p.note(0, toms, note_number(3, 3), riser_sound, 40);
  if (bar.melody.notes != nullptr) write_melody(p, bar.melody);
  for (std::uint32_t c : {bass_line, chord_low, chord_mid, chord_high, strings_line, lead, lead_echo, arp})
    p.release_if_unused(c);
  return p.take();
}

// The chords of the four bars of a section, each with the next one's.
constexpr int progression[4] = {0, 5, 2, 6};  // Cm Ab Eb Bb

BarPlan section_bar(std::uint32_t index, BarPlan plan) {
  plan.degree = progression[index % 4];
  plan.next_degree = progression[(index + 1) % 4];
  return plan;
}

std::vector<music::MxmPatternData> all_patterns() {
  std::vector<music::MxmPatternData> patterns;
  // 0-3: intro.
  for (std::uint32_t b = 0; b < 4; ++b) {
    BarPlan bar = section_bar(b, {.chords = Chords::pads, .chord_loudness = 34, .bells = true, .arp = Arp::pluck});
    if (b >= 2) bar.drums = Drums::light;
    if (b == 3) bar.fill = Fill::big;
    patterns.push_back(write_bar(bar));
  }
  // 4-8: groove A; the fourth bar twice, with a small fill and a big one.
  for (std::uint32_t b = 0; b < 5; ++b) {
    BarPlan bar = section_bar(b < 4 ? b : 3, {.drums = Drums::groove, .bass = true, .chords = Chords::pads,
                                              .bells = true, .arp = Arp::pluck});
    bar.crash = b == 0;
    if (b == 3) bar.fill = Fill::small;
    if (b == 4) bar.fill = Fill::big;
    patterns.push_back(write_bar(bar));
  }
  // 9-16: melody B, two phrases of four bars over stabbed chords.
  for (const Phrase* phrase : {melody_b1, melody_b2}) {
    for (std::uint32_t b = 0; b < 4; ++b) {
      // The answering phrase drives harder: sixteenth hats and a clap on the backbeat.
      BarPlan bar = section_bar(b, {.drums = phrase == melody_b1 ? Drums::groove : Drums::busy, .bass = true,
                                    .chords = Chords::keys});
      bar.crash = b == 0;
      bar.fill = b == 3 ? (phrase == melody_b1 ? Fill::small : Fill::big) : Fill::none;
      bar.melody = phrase == melody_b1 ? melody_of(melody_b1, b) : melody_of(melody_b2, b);
      patterns.push_back(write_bar(bar));
    }
  }
  // 17-20: breakdown on Ab Bb Cm Cm, strings swelling.
  for (std::uint32_t b = 0; b < 4; ++b) {
    constexpr int degrees[4] = {5, 6, 0, 0};
    BarPlan bar = {.degree = degrees[b], .next_degree = b < 3 ? degrees[b + 1] : 3, .drums = Drums::light,
                   .crash = b == 0, .bass = true, .long_bass = true, .chords = Chords::pads, .strings = true,
                   .bells = true};
    if (b == 3) bar.fill = Fill::small;
    patterns.push_back(write_bar(bar));
  }
  // 21: three beats of Fm, snare building over the riser; 22: one beat of G, a press roll.
  patterns.push_back(write_bar({.rows = 48, .degree = 3, .next_degree = 4, .drums = Drums::build, .bass = true,
                                .long_bass = true, .chords = Chords::pads, .strings = true, .riser = true}));
  patterns.push_back(write_bar({.rows = 16, .degree = 4, .next_degree = 0, .major = true, .fill = Fill::roll,
                                .bass = true, .long_bass = true, .chords = Chords::pads}));
  // 23-27: climax, the fourth bar twice (the second ends the section on a held note).
  for (std::uint32_t b = 0; b < 5; ++b) {
    BarPlan bar = section_bar(b < 4 ? b : 3, {.drums = Drums::busy, .bass = true, .chords = Chords::pads,
                                              .chord_loudness = 22, .strings = true, .arp = Arp::chip});
    bar.crash = b == 0;
    bar.fill = b == 3 ? Fill::small : (b == 4 ? Fill::big : Fill::none);
    bar.melody = b < 4 ? melody_of(melody_climax, b, saw_lead_sound) : melody_of(melody_climax_end, 3, saw_lead_sound);
    patterns.push_back(write_bar(bar));
  }
  // 28: the last chord, fading.
  patterns.push_back(write_bar({.degree = 0, .crash = true, .bass = true, .long_bass = true, .chords = Chords::pads,
                                .strings = true, .bells = true, .fade_out = true}));
  return patterns;
}

}  // namespace

music::MxmSong codasong() {
  music::MxmSong song;
  song.channel_count = channels;
  song.speed = 3;
  song.tempo = 200;
  song.linear_table = true;
  song.keep_channel_panning = true;
  song.orders = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                 24, 25, 26, 23, 24, 25, 27, 9,  10, 11, 12, 13, 14, 15, 16, 4,  5,  6,  7,  0,  1,  2,  28};

  constexpr std::uint32_t lengths[] = {5000, 6000, 5000, 2400, 8000, 16000, 6000, 1600, 24000,
                                       12000, 8000, 0, 24000, 14000, 20000, 8000, 12000};
  std::uint32_t others = 0;
  for (std::uint32_t v : lengths) others += v;
  const std::uint32_t pad_values = sample_values - others;  // the pad takes what the others leave
  song.instruments.push_back(instrument_of(kick(lengths[0], 150, 45, 101)));
  song.instruments.push_back(instrument_of(snare(lengths[1], 102)));
  song.instruments.push_back(instrument_of(clap(lengths[2], 103)));
  song.instruments.push_back(instrument_of(hat(lengths[3], 12, 104)));
  song.instruments.push_back(instrument_of(hat(lengths[4], 70, 105)));
  song.instruments.push_back(instrument_of(cymbal(lengths[5], 180, 106)));
  song.instruments.push_back(instrument_of(kick(lengths[6], 260, 110, 107)));
  song.instruments.push_back(instrument_of(hat(lengths[7], 8, 108)));
  song.instruments.push_back(instrument_of(riser(lengths[8], 109)));
  song.instruments.push_back(instrument_of(bass(lengths[9], 1800, 500)));
  song.instruments.push_back(instrument_of(fm_bell(lengths[10], 1, 1, unit * 3 / 2)));
  song.instruments.push_back(instrument_of(pad(pad_values, 3, 1100, 400)));
  MxmInstrumentData strings = instrument_of(pad(lengths[12], 5, 2600, 150));
  strings.vibrato_depth = 3;  // a player's slow vibrato, coming in after the attack
  strings.vibrato_rate = 12;
  strings.vibrato_sweep = 40;
  song.instruments.push_back(strings);
  song.instruments.push_back(instrument_of(square_lead(lengths[13], 3200)));
  song.instruments.push_back(instrument_of(fm_bell(lengths[14], 14, 5, 2 * unit)));
  song.instruments.push_back(instrument_of(pluck(lengths[15], 110)));
  song.instruments.push_back(instrument_of(pad(lengths[16], 2, 4200, 10)));
  song.patterns = all_patterns();
  return song;
}

}  // namespace forge::modules
