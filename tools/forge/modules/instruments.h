// The instrument families of the three modules. Each maker draws one sample of exactly `length`
// values (the modules share out a fixed amount of sample memory) and sets its loop, tuning and
// default volume; looped makers need room for their attack and at least one loop.
#pragma once

#include <cstdint>

#include "music/mxm_writer.h"

namespace forge::modules {

using music::MxmInstrumentData;
using music::MxmSampleData;

// One instrument around one sample, every note mapped to it, no envelopes (a key-off ends the
// note at once).
MxmInstrumentData instrument_of(MxmSampleData sample);

// --- Drums (drums.cpp), played at C-4. ---
// A sine falling from `high_hz` to `low_hz`, with a click at the front and a fast decay.
MxmSampleData kick(std::uint32_t length, std::uint32_t high_hz, std::uint32_t low_hz, std::uint32_t seed);
// Band-passed noise over a short tone near 180 Hz.
MxmSampleData snare(std::uint32_t length, std::uint32_t seed);
// Three quick noise bursts, then a tail: hand claps.
MxmSampleData clap(std::uint32_t length, std::uint32_t seed);
// High-passed noise with a decay of `half_life_ms`.
MxmSampleData hat(std::uint32_t length, std::uint32_t half_life_ms, std::uint32_t seed);
// Six inharmonic square partials and noise, high-passed, with a long decay.
MxmSampleData cymbal(std::uint32_t length, std::uint32_t half_life_ms, std::uint32_t seed);
// Noise rising through a sweeping band-pass: the swell before a drop.
MxmSampleData riser(std::uint32_t length, std::uint32_t seed);

// --- Tones (bass.cpp, pads.cpp, lead.cpp, bells.cpp), tuned to play their pitch. ---
// A saw through a low-pass that closes after the attack; looped.
MxmSampleData bass(std::uint32_t length, std::uint32_t bright_hz, std::uint32_t dark_hz);
// `voices` saws detuned around the note, low-passed, faded in; looped with a cross-fade.
MxmSampleData pad(std::uint32_t length, int voices, std::uint32_t cutoff_hz, std::uint32_t attack_ms);
// A pulse whose width swings slowly; looped.
MxmSampleData square_lead(std::uint32_t length, std::uint32_t cutoff_hz);
// A soft, short pulse blip: low-passed square with a quick decay.
MxmSampleData soft_pulse(std::uint32_t length);
// Frequency modulation at a ratio of `ratio_num / ratio_den`, its index and level decaying.
MxmSampleData fm_bell(std::uint32_t length, std::uint32_t ratio_num, std::uint32_t ratio_den, std::uint32_t index_q16);
// A plucked string: a burst of noise through a delay line of one period that averages itself.
MxmSampleData pluck(std::uint32_t length, std::uint32_t seed);

}  // namespace forge::modules
