/*
 * Fills a pattern's grid of cells, stored row by row, and turns scale degrees into note numbers.
 * The basic writers change only their own fields of a cell, so a note and an effect can share one.
 * Echoes and releases read what is already there, so they come after the notes.
 */
#include "tools/forge/modules/score.h"

#include <utility>

namespace forge::modules {

Pattern::Pattern(std::uint32_t rows, std::uint32_t channels) : channels_(channels) {
  data_.rows = rows;
  data_.cells.resize(static_cast<std::size_t>(rows) * channels);
}

music::MxmCell& Pattern::cell(std::uint32_t row, std::uint32_t channel) {
  return data_.cells.at(static_cast<std::size_t>(row) * channels_ + channel);
}

const music::MxmCell& Pattern::at(std::uint32_t row, std::uint32_t channel) const {
  return data_.cells.at(static_cast<std::size_t>(row) * channels_ + channel);
}

void Pattern::note(std::uint32_t row, std::uint32_t channel, std::uint8_t note, std::uint8_t instrument, int loudness) {
  music::MxmCell& c = cell(row, channel);
  c.note = note;
  c.instrument = instrument;
  // Zero or less leaves the volume byte as it was; 64 becomes 0x50.
  if (loudness > 0) c.volume = volume(loudness);
}

void Pattern::effect(std::uint32_t row, std::uint32_t channel, std::uint8_t number, std::uint8_t parameter) {
  music::MxmCell& c = cell(row, channel);
  c.effect = number;
  c.parameter = parameter;
}

void Pattern::volume_column(std::uint32_t row, std::uint32_t channel, std::uint8_t value) {
  cell(row, channel).volume = value;
}

void Pattern::glide_to(std::uint32_t row, std::uint32_t channel, std::uint8_t note, std::uint8_t speed) {
  music::MxmCell& c = cell(row, channel);
  c.note = note;
  c.instrument = 0;
  c.effect = fx::tone_portamento;
  c.parameter = speed;
}

void Pattern::echo(std::uint32_t from, std::uint32_t to, std::uint32_t delay, int percent) {
  for (std::uint32_t row = 0; row + delay < data_.rows; ++row) {
    const music::MxmCell& source = at(row, from);
    music::MxmCell copy = source;
    // Only set-volume bytes are scaled: 0x40 means 48, which at 50 percent becomes 24, stored as
    // 0x28.
    if (source.volume >= 0x10 && source.volume <= 0x50) copy.volume = volume((source.volume - 0x10) * percent / 100);
    if (copy.effect == fx::set_panning) copy.effect = copy.parameter = 0;
    // An empty cell is skipped so that it does not wipe what the target channel already holds.
    if (copy.note || copy.instrument || copy.volume || copy.effect || copy.parameter) cell(row + delay, to) = copy;
  }
}

void Pattern::release_if_unused(std::uint32_t channel) {
  for (std::uint32_t row = 0; row < data_.rows; ++row)
    if (at(row, channel).note != 0) return;
  cell(0, channel).note = key_off;
}

std::uint8_t degree_note(const Key& key, int degree, int octave) {
  // Rounds down for negative degrees too, which keeps `within` in 0..6: degree -1 gives octave -1
  // and within 6, the seventh degree one octave lower.
  const int octaves = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  const int within = degree - 7 * octaves;
  return static_cast<std::uint8_t>(1 + 12 * (octave + octaves) + key.tonic + key.intervals[within]);
}

}  // namespace forge::modules
