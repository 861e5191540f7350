// Where the samples sit in pitch. A note of the tracker plays a sample at 8363 Hz for C-4 and
// twice that an octave up, moved by the sample's pitch offset (1/256 semitone). Our tonal samples
// are drawn at 16744 Hz, where one period of a note's "home" C is a power-of-two count of samples
// (64 for C-4, 256 for C-2), so loops of whole periods are exact; the pitch offset then makes the
// tracker play the home note at that rate.
#pragma once

#include <cstdint>

#include "tools/forge/modules/synth.h"

namespace forge::modules {

// Tracker note numbers: 1 is C-0, 49 is C-4.
constexpr std::uint8_t note_number(int octave, int semitone) {
  return static_cast<std::uint8_t>(1 + 12 * octave + semitone);
}

inline constexpr std::uint32_t tone_rate = 16744;  // 64 x C4 (261.63 Hz)
// 16744 / 8363 is 2^(3076.8/3072): an octave and 4.8/256 semitone, kept even (3076) so the
// offset is also a relative note and finetune.
inline constexpr std::int32_t octave_up_offset = 3076;

// The pitch offset that makes note `home` play a sample drawn at tone_rate.
constexpr std::int16_t tone_offset(std::uint8_t home) {
  return static_cast<std::int16_t>(octave_up_offset - 256 * (static_cast<int>(home) - 49));
}
// Samples per period of the home note: 64 for C-4, 128 for C-3, 256 for C-2.
constexpr std::uint32_t home_period(std::uint8_t home) {
  return 64u << ((49 - static_cast<int>(home)) / 12);
}

// Noise and drums are drawn at whole octaves of the tracker's rate and played at C-4.
inline constexpr std::uint32_t drum_rate = 16726;       // 2 x 8363
inline constexpr std::int16_t drum_offset = 3072;
inline constexpr std::uint32_t bright_rate = 33452;     // 4 x 8363, for cymbals and hats
inline constexpr std::int16_t bright_offset = 6144;

inline constexpr std::uint8_t c4 = 49;
inline constexpr std::uint8_t c3 = 37;
inline constexpr std::uint8_t c2 = 25;

}  // namespace forge::modules
