// The tables player_load builds: the four waveforms and the card's volume curve.
#pragma once

#include <array>
#include <cstdint>

#include "music/player_state.h"

namespace music {

// 0 sine (64 sin), 1 ramp (0 up to 64, then -63 back up to 0), 2 square (-64, then +64 for
// entries 1..128, then -64), 3 the ramp negated.
void build_waveforms(Waveforms& waveforms);

// Entry 0 is 0, 256 is 0xEFFF; entry i is ((6 + L) << 12) | ((i << (13 - L)) & 0x0FFF) with L
// the number of binary digits of i: the card's logarithmic volume for a linear one.
void build_volume_table(std::array<std::uint16_t, 257>& table);

}  // namespace music
