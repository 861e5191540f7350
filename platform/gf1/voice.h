// One of the card's 32 voices: its registers and how it steps through card memory, one card
// update (one output sample of the card) at a time.
#pragma once

#include <cstdint>

namespace platform::gf1 {

// Card memory: 1 MB, the 20 bits of a card address.
inline constexpr std::uint32_t memory_bytes = 1u << 20;
inline constexpr std::uint32_t address_mask = memory_bytes - 1;

// Voice control register bits.
inline constexpr std::uint8_t voice_stopped = 0x01;    // reads 1 once the voice has stopped
inline constexpr std::uint8_t voice_stop = 0x02;       // written to stop the voice
inline constexpr std::uint8_t voice_16bit = 0x04;
inline constexpr std::uint8_t voice_loop = 0x08;
inline constexpr std::uint8_t voice_ping_pong = 0x10;  // with voice_loop
inline constexpr std::uint8_t voice_backward = 0x40;   // the direction, flipped by a ping-pong loop

// Ramp control register bits.
inline constexpr std::uint8_t ramp_stopped = 0x01;     // reads 1 while no ramp runs
inline constexpr std::uint8_t ramp_stop = 0x02;
inline constexpr std::uint8_t ramp_loop = 0x08;
inline constexpr std::uint8_t ramp_bounce = 0x10;      // a looping ramp turns round at its bounds
inline constexpr std::uint8_t ramp_down = 0x40;

// Addresses and the position are 20.9 fixed point: a 20-bit card address over 9 fraction bits.
inline constexpr int fraction_bits = 9;
inline constexpr std::uint32_t position_mask = (1u << (20 + fraction_bits)) - 1;

struct Voice {
  std::uint8_t control = voice_stopped | voice_stop;
  std::uint16_t frequency = 0;     // bits 15..1: the step per card update in 1/512 sample
  std::uint32_t loop_start = 0;    // 20.9
  std::uint32_t end = 0;           // 20.9; the voice loops or stops on reaching it
  std::uint32_t position = 0;      // 20.9
  std::uint16_t volume = 0;        // bits 15..12 exponent, 11..4 mantissa, 3..0 ramp fraction
  std::uint8_t ramp_rate = 0;      // bits 0..5 step in 12-bit volume units, bits 6..7 how often
  std::uint8_t ramp_start = 0;     // lower bound: the high byte of a volume
  std::uint8_t ramp_end = 0;       // upper bound: the high byte of a volume
  std::uint8_t ramp_control = ramp_stopped | ramp_stop;
  std::uint8_t pan = 7;            // 0 left .. 15 right
  std::uint16_t ramp_count = 0;    // card updates since the last ramp step
};

constexpr bool is_running(const Voice& v) { return (v.control & (voice_stopped | voice_stop)) == 0; }
constexpr bool is_ramping(const Voice& v) { return (v.ramp_control & (ramp_stopped | ramp_stop)) == 0; }
constexpr std::uint32_t step_of(const Voice& v) { return v.frequency >> 1; }
// Card updates between ramp steps: 1, 8, 64 or 512.
constexpr std::uint32_t ramp_period(std::uint8_t rate) { return 1u << (3 * (rate >> 6)); }

// The signed 16-bit sample at a card address, as an 8-bit voice or a 16-bit voice reads it.
// A 16-bit voice counts in 16-bit words inside a 256 KB bank: word a lies at byte
// (a & 0x1FFFF) * 2 of bank a >> 18, as on the card.
std::int32_t sample_at(const std::uint8_t* memory, std::uint8_t control, std::uint32_t address);

// The voice's output for this update: linear interpolation between the sample at the position
// and the next one; the sample after the end address is the loop start, or 0 without a loop.
// The result has one fraction bit below the 16-bit sample (17 bits), which keeps the
// interpolation of 8-bit samples exact.
std::int32_t interpolated_sample(const Voice& v, const std::uint8_t* memory);

// Moves the position one update on, looping, turning round or stopping at the bounds.
void advance_position(Voice& v);

// Counts one update of a running ramp and, when its period is up, steps the volume towards the
// bound, stopping, looping or turning round when it gets there.
void advance_ramp(Voice& v);

// Starts or stops a ramp as the ramp control register is written. A ramp whose volume is already
// at or beyond the bound it heads for has nothing to do and reads as finished at once.
void write_ramp_control(Voice& v, std::uint8_t value);

}  // namespace platform::gf1
