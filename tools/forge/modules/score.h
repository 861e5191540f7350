// Writing the notes: a pattern as a grid of cells, the effect numbers by name, and the key and
// chord arithmetic the scores are planned in.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "music/mxm_writer.h"

namespace forge::modules {

// Effect numbers as the module stores them (the extended ones at 0x24 + sub-command).
namespace fx {
inline constexpr std::uint8_t arpeggio = 0x00;
inline constexpr std::uint8_t slide_up = 0x01;
inline constexpr std::uint8_t slide_down = 0x02;
inline constexpr std::uint8_t tone_portamento = 0x03;
inline constexpr std::uint8_t vibrato = 0x04;
inline constexpr std::uint8_t set_panning = 0x08;
inline constexpr std::uint8_t volume_slide = 0x0A;  // x0 up, 0x down, per tick after the first
inline constexpr std::uint8_t set_volume = 0x0C;
inline constexpr std::uint8_t fine_volume_up = 0x2E;
inline constexpr std::uint8_t fine_volume_down = 0x2F;
inline constexpr std::uint8_t note_cut = 0x30;
inline constexpr std::uint8_t note_delay = 0x31;
}  // namespace fx

inline constexpr std::uint8_t key_off = 97;

// The volume column's "set volume" byte for 0..64.
constexpr std::uint8_t volume(int v) { return static_cast<std::uint8_t>(0x10 + (v < 0 ? 0 : (v > 64 ? 64 : v))); }

class Pattern {
 public:
  Pattern(std::uint32_t rows, std::uint32_t channels);

  // A note with its instrument; `loudness` 0 keeps the sample's default volume.
  void note(std::uint32_t row, std::uint32_t channel, std::uint8_t note, std::uint8_t instrument, int loudness = 0);
  void effect(std::uint32_t row, std::uint32_t channel, std::uint8_t number, std::uint8_t parameter);
  void volume_column(std::uint32_t row, std::uint32_t channel, std::uint8_t value);
  // A note with no instrument, for tone portamento to glide to.
  void glide_to(std::uint32_t row, std::uint32_t channel, std::uint8_t note, std::uint8_t speed);

  // Copies one channel's line into another `delay` rows later at `percent` of its volume, the
  // tail that runs past the end dropped: the tracker's echo. Notes of the line carry their
  // volume; a note without one (a glide) keeps the echo's own.
  void echo(std::uint32_t from, std::uint32_t to, std::uint32_t delay, int percent);

  // A key-off at the first row of a channel that has no note in the pattern, so that a looped
  // sound from the pattern before does not ring on under it.
  void release_if_unused(std::uint32_t channel);

  std::uint32_t rows() const { return data_.rows; }
  const music::MxmCell& at(std::uint32_t row, std::uint32_t channel) const;
  music::MxmPatternData take() { return std::move(data_); }

 private:
  music::MxmCell& cell(std::uint32_t row, std::uint32_t channel);

  std::uint32_t channels_;
  music::MxmPatternData data_;
};

// A key: a tonic note (0 = C .. 11 = B) and the intervals of its seven degrees.
struct Key {
  int tonic;
  int intervals[7];
};
inline constexpr Key minor_key(int tonic) { return {tonic, {0, 2, 3, 5, 7, 8, 10}}; }

// The note of degree `degree` (0-based, any integer: 7 is the tonic an octave up) counted from
// the tonic in `octave`.
std::uint8_t degree_note(const Key& key, int degree, int octave);

}  // namespace forge::modules
