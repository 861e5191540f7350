// Writes MxmModule files from a plain description of a song. forge makes the demo's modules with
// it, xm2mxm converts XM modules into it, and the tests build their small modules with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace music {

// One channel of one pattern row, with the module's own values (note 97 = key off, effect numbers
// as the module stores them: XM Ex as 0x24 + x with the sub-command's value as parameter).
struct MxmCell {
  std::uint8_t note = 0;
  std::uint8_t instrument = 0;
  std::uint8_t volume = 0;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

struct MxmPatternData {
  std::uint32_t rows = 64;
  std::vector<MxmCell> cells;  // rows x channel_count, row-major; missing cells are empty
};

struct MxmEnvelopePoint {
  std::uint16_t ticks_to_next = 0;  // 0 for the last point
  std::uint16_t value = 0;          // 0..64
};

// An envelope with no points is written switched off: one point at value 64 (volume) or 32 (panning).
struct MxmEnvelopeData {
  std::vector<MxmEnvelopePoint> points;  // at most 12
  std::uint8_t sustain = 255;            // point index, 255 = none
  std::uint8_t loop_start = 0;
  std::uint8_t loop_end = 255;           // point index, 255 = no loop
};

enum class MxmLoop : std::uint8_t { none, forward, ping_pong };

struct MxmSampleData {
  bool sixteen_bit = false;
  std::vector<std::int16_t> values;  // 8-bit samples hold -128..127
  MxmLoop loop = MxmLoop::none;
  std::uint32_t loop_start = 0;      // in values from the sample's first value
  std::uint32_t loop_length = 0;     // in values; a loop of length 0 is written as no loop
  std::uint8_t volume = 64;          // 0..64
  std::uint8_t panning = 128;        // 0..255
  std::int16_t pitch_offset = 0;     // 1/256 semitone: relative note x 256 + finetune x 2
};

struct MxmInstrumentData {
  std::array<std::uint8_t, 96> note_to_sample{};  // 0-based sample numbers
  std::uint16_t fadeout = 65535;
  std::uint8_t vibrato_waveform = 0;  // 0 sine, 1 ramp, 2 square, 3 negated ramp
  std::uint8_t vibrato_sweep = 0;
  std::uint8_t vibrato_depth = 0;
  std::uint8_t vibrato_rate = 0;
  MxmEnvelopeData volume_envelope;
  MxmEnvelopeData panning_envelope;
  std::vector<MxmSampleData> samples;
};

struct MxmSong {
  std::uint32_t channel_count = 8;  // 1..32
  std::uint32_t restart = 0;
  std::uint8_t speed = 6;
  std::uint8_t tempo = 125;
  bool linear_table = true;
  bool keep_channel_panning = false;  // notes with an instrument keep the channel's panning
  bool delta_coded = true;
  std::array<std::uint8_t, 32> panning = filled_panning();
  std::vector<std::uint8_t> orders;            // 1..256 pattern numbers
  std::vector<MxmInstrumentData> instruments;  // instrument n+1 at index n
  std::vector<MxmPatternData> patterns;
  // pitch_value bounds; when both are 0 the writer uses the table's usual bounds.
  std::int32_t pitch_low = 0;
  std::int32_t pitch_high = 0;

  static std::array<std::uint8_t, 32> filled_panning() {
    std::array<std::uint8_t, 32> p{};
    p.fill(128);
    return p;
  }
};

// The usual pitch bounds of the two frequency tables.
inline constexpr std::int32_t linear_pitch_low = -18432;
inline constexpr std::int32_t linear_pitch_high = 24576;
inline constexpr std::int32_t amiga_pitch_low = 107;
inline constexpr std::int32_t amiga_pitch_high = 438272;

struct MxmWriteResult {
  std::vector<std::uint8_t> bytes;  // empty when refused
  std::string error;                // one line naming what the format cannot hold
  std::vector<std::string> notes;   // one line each on what a conversion changed to fit
};

// Empty when the song's samples fit the card's memory, else why not; block_bytes is what the
// sample block takes as the writer lays it out (16-bit samples never cross a 256 KB bank).
std::string sample_fit_fault(const MxmSong& song, std::uint64_t& block_bytes);

// Lays the song out as the stored files are: header, instruments, patterns, sample block (8-bit
// values, then 16-bit ones, each part padded with zeros so the block is whole 16-byte units).
MxmWriteResult write_mxm(const MxmSong& song);

}  // namespace music
