// pitch_value arithmetic: note pitches in both frequency tables and the card's frequency values.
// Powers of two are built from 15-bit fixed-point factors, so no floating point is involved.
#pragma once

#include <cstdint>

namespace music {

// base x 2^(x / 3072), rounded down (x in 1/256 semitone, 3072 to the octave).
std::uint64_t scale_by_pitch(std::uint64_t base, std::int32_t x);

// The pitch_value of note 1..96 played with a sample whose pitch offset is `offset` (1/256
// semitone): linear 12288 - 256 (note - 1) - offset; Amiga 6848 x 2^((that) / 3072). Numbers
// outside 1..96 extend the same scale.
std::int32_t note_pitch(bool linear, int note, std::int32_t offset);

// A pitch moved by `semitones_256` (1/256 semitone, positive = higher), in either table.
std::int32_t raise_pitch(bool linear, std::int32_t pitch, std::int32_t semitones_256);

// The pitch of the semitone nearest to `pitch`, with the sample's pitch offset kept (the note's
// finetune), in either table.
std::int32_t nearest_semitone(bool linear, std::int32_t pitch, std::int32_t offset);

// The highest pitch an arpeggio reaches: C-8, one above the last note, with neither relative note
// nor finetune.
std::int32_t highest_arpeggio_pitch(bool linear);

// The card's frequency control value for a pitch_value at `voices` active voices, bit 0 clear:
// linear 6848 x 2^(-pitch/3072) x voices / 494, Amiga 94929 x voices / pitch (pitch at least 100).
std::uint16_t frequency_value(bool linear, std::int32_t pitch, std::uint32_t voices);

}  // namespace music
