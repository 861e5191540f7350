// Runs: the stretches of updates in which a voice keeps its gains and meets no bound, where the
// mixers spend nearly all their time. Used by the mixers only.
#pragma once

#include <cstdint>

#include "platform/gf1/voice.h"
#include "platform/gf1/volume.h"

namespace platform::gf1 {

// Sounds `count` updates of a running voice whose positions, and their neighbours, all lie
// before the end address (and, moving backward, at or after the loop start), at constant gains;
// moves the position on by count steps.
using RunMixer = void (*)(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains);

// One update after another, in plain C++: every processor.
void mix_run_portable(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains);

// Eight updates at a time with the AVX2 instructions; call it only where avx2_available()
// (avx2.h).
void mix_run_avx2(Voice& v, const std::uint8_t* memory, std::int64_t* accumulators, int count, SideGains gains);

}  // namespace platform::gf1
