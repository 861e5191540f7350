// Mixing one voice into a block of card updates. The card's output for an update is the sum over
// its active voices; voices never affect each other, so a block is mixed voice by voice.
//
// Accumulators are interleaved left, right: the sum of 17-bit interpolated samples times 24-bit
// amplitudes, 25 fraction bits below the 16-bit output. Nothing is rounded before the sum.
#pragma once

#include <cstdint>

#include "platform/gf1/voice.h"

namespace platform::gf1 {

using VoiceMixer = void (*)(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates);

// The straightforward mixer: every update in full, in the order the card does it (sound the
// voice, move the position, count the ramp).
void mix_voice_plain(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates);

// The same output, byte for byte, with the work hoisted out of the long runs where nothing
// happens: the gains stay put until the next ramp step and the position is far from any bound.
// The runs go one update after another, in plain C++.
void mix_voice_portable(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates);

// The portable mixer with its runs eight updates at a time in the processor's vector
// instructions where it has them (AVX2), and as the portable mixer's where it has not.
void mix_voice_fast(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int updates);

enum class MixPath : std::uint8_t { plain, portable, fast };
inline constexpr VoiceMixer voice_mixers[] = {mix_voice_plain, mix_voice_portable, mix_voice_fast};

}  // namespace platform::gf1
