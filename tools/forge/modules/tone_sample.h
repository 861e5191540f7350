// Turning a drawn tone into a sample: its loop put on a zero crossing and cross-faded, or its end
// faded out, then the values scaled to 8 bits with room left for the other voices.
#pragma once

#include <cstdint>

#include "music/mxm_writer.h"
#include "tools/forge/modules/synth.h"

namespace forge::modules {

// The peak of every tonal sample: a little under full scale, so linear interpolation between
// neighbours never overshoots 8 bits.
inline constexpr std::int32_t tone_peak = 118;

// A looped sample whose loop of `loop_length` values (whole periods of the tone) ends within
// the signal; the loop starts on the first rising zero crossing after `earliest`.
music::MxmSampleData looped_tone(Signal x, std::uint32_t earliest, std::uint32_t loop_length, std::uint32_t fade,
                                 std::uint8_t home, std::uint8_t volume);

// A one-shot sample faded out over its last `fade` values.
music::MxmSampleData one_shot_tone(Signal x, std::uint32_t fade, std::uint8_t home, std::uint8_t volume);

}  // namespace forge::modules
