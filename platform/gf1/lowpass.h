// The resampler's low-pass prototype: a Kaiser-windowed sinc, computed in integer arithmetic so
// that its coefficients, and with them every output sample, are the same on every machine.
//
// Distances are in units of the slower of the two sample rates. The pass band ends near 0.34,
// the half-amplitude point is at 27/64 and the stop band starts at 0.5 of that rate, where it is
// about 80 dB down; every image or alias of a tone below half the slower rate falls in it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::gf1 {

inline constexpr int lowpass_half_width = 16;       // taps each side at the slower rate
inline constexpr int lowpass_table_steps = 1024;    // table entries per unit of distance

// sin(2 pi t) for t in turns, 32 fraction bits (the whole range of the value is one turn);
// the result has 30 fraction bits.
std::int64_t sine_of_turns(std::uint32_t turns);

// The prototype at distances 0, 1/1024, ... up to the half width, 30 fraction bits, 1 at 0.
const std::vector<std::int32_t>& lowpass_table();

// The prototype at a distance given with 32 fraction bits (either sign), by linear
// interpolation in the table; 0 beyond the half width.
std::int32_t lowpass_at(std::int64_t distance_q32);

}  // namespace platform::gf1
