// The sound card at register level: finding it, resetting it, copying samples into its memory
// and the per-tick voice update. Every access goes through the machine's card ports.
#pragma once

#include <cstdint>
#include <vector>

#include "music/player_state.h"

namespace platform {
class Machine;
}

namespace music::card {

// Ports relative to the base port.
inline constexpr std::uint16_t mix_control = 0x000;
inline constexpr std::uint16_t voice_select = 0x102;
inline constexpr std::uint16_t register_select = 0x103;
inline constexpr std::uint16_t data_low = 0x104;   // 16-bit data, or the low byte
inline constexpr std::uint16_t data_high = 0x105;  // 8-bit registers
inline constexpr std::uint16_t memory_data = 0x107;

// Registers; reading uses the number plus 0x80.
inline constexpr std::uint8_t voice_control = 0x00;
inline constexpr std::uint8_t frequency_control = 0x01;
inline constexpr std::uint8_t loop_start_high = 0x02;
inline constexpr std::uint8_t loop_start_low = 0x03;
inline constexpr std::uint8_t end_high = 0x04;
inline constexpr std::uint8_t end_low = 0x05;
inline constexpr std::uint8_t ramp_rate = 0x06;
inline constexpr std::uint8_t ramp_start = 0x07;
inline constexpr std::uint8_t ramp_end = 0x08;
inline constexpr std::uint8_t current_volume = 0x09;
inline constexpr std::uint8_t position_high = 0x0A;
inline constexpr std::uint8_t position_low = 0x0B;
inline constexpr std::uint8_t pan_position = 0x0C;
inline constexpr std::uint8_t ramp_control = 0x0D;
inline constexpr std::uint8_t active_voices = 0x0E;
inline constexpr std::uint8_t memory_address_low = 0x43;
inline constexpr std::uint8_t memory_address_high = 0x44;
inline constexpr std::uint8_t reset_register = 0x4C;
inline constexpr std::uint8_t read_offset = 0x80;

// Voice control bits 0 and 1 stop a voice; ramp control bit 0 reads 1 while no ramp runs.
inline constexpr std::uint8_t voice_stopped = 0x01;
inline constexpr std::uint8_t voice_stop = 0x03;
inline constexpr std::uint8_t voice_direction = 0x40;  // current direction of a ping-pong loop
inline constexpr std::uint8_t ramp_up = 0x00;
inline constexpr std::uint8_t ramp_down = 0x40;
inline constexpr std::uint8_t ramp_stop = 0x03;
inline constexpr std::uint8_t ramp_idle = 0x01;

// How many polls the voice update spends, over all its channels, waiting for the fast ramps down
// to end. A ramp from full volume takes about 60 card updates (3.1 ms at 32 voices, some 3700 bus
// reads); the bound keeps a card that never reports the end from freezing the timer interrupt.
inline constexpr int ramp_wait_polls = 4096;

// The base port of the first "ULTRASND=2d0," setting of the environment block (zero-terminated
// strings ended by an empty one): 0x200 + 16 d; 0 when there is none.
std::uint16_t find_port(const std::vector<std::uint8_t>& environment);

// Stops and silences all 32 voices and runs the card with max(14, voices) active voices; mix
// control is left at 8.
void reset(platform::Machine& machine, std::uint16_t port, std::uint32_t voices);

// Copies the block into card memory from address 0 in whole 16-byte units, interrupts disabled
// for each unit.
void upload(platform::Machine& machine, std::uint16_t port, const std::uint8_t* block, std::uint32_t bytes);

// Writes every channel's state to its voice: restarts, addresses, pan, frequency and volume.
void update_voices(PlayerState& state);

// Sets the selected voice's volume to a card volume, ramping when the step is large.
void set_volume(platform::Machine& machine, std::uint16_t port, std::uint16_t volume);

}  // namespace music::card
