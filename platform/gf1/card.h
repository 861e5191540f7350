// The software sound card: the synthesizer of a 32-voice wavetable card behind its ports, mixing
// from its own memory to 16-bit stereo PCM.
//
// Every access carries the machine time at which it happens. The card first runs its voices up to
// that time, then applies the access, so reads show the state at that moment and a register write
// takes effect at its exact sample. The card is a plain single-threaded object: the host that
// shares it between threads holds one lock around every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gf1/mixer.h"
#include "platform/gf1/resampler.h"
#include "platform/gf1/voice.h"
#include "platform/machine.h"

namespace platform::gf1 {

// Ports, relative to the card's base port.
inline constexpr std::uint16_t port_mix_control = 0x000;
inline constexpr std::uint16_t port_voice_select = 0x102;
inline constexpr std::uint16_t port_register_select = 0x103;
inline constexpr std::uint16_t port_data_low = 0x104;   // also the 16-bit data port
inline constexpr std::uint16_t port_data_high = 0x105;  // 8-bit registers
inline constexpr std::uint16_t port_memory_data = 0x107;

// Registers. Voice registers are read at their number + 0x80.
namespace reg {
inline constexpr std::uint8_t voice_control = 0x00;
inline constexpr std::uint8_t frequency = 0x01;
inline constexpr std::uint8_t loop_start_high = 0x02;
inline constexpr std::uint8_t loop_start_low = 0x03;
inline constexpr std::uint8_t end_high = 0x04;
inline constexpr std::uint8_t end_low = 0x05;
inline constexpr std::uint8_t ramp_rate = 0x06;
inline constexpr std::uint8_t ramp_start = 0x07;
inline constexpr std::uint8_t ramp_end = 0x08;
inline constexpr std::uint8_t volume = 0x09;
inline constexpr std::uint8_t position_high = 0x0A;
inline constexpr std::uint8_t position_low = 0x0B;
inline constexpr std::uint8_t pan = 0x0C;
inline constexpr std::uint8_t ramp_control = 0x0D;
inline constexpr std::uint8_t active_voices = 0x0E;
inline constexpr std::uint8_t read = 0x80;
inline constexpr std::uint8_t memory_address_low = 0x43;   // card address bits 0..15
inline constexpr std::uint8_t memory_address_high = 0x44;  // card address bits 16..19
inline constexpr std::uint8_t reset = 0x4C;
}  // namespace reg

// Reset register bits.
inline constexpr std::uint8_t reset_run = 0x01;         // 0 holds the synthesizer in reset
inline constexpr std::uint8_t reset_dac_enable = 0x02;  // the output sounds only with this set
// Mix control bits.
inline constexpr std::uint8_t mix_line_out_off = 0x02;

// The card makes 617400 / active voices samples a second; 14 to 32 voices can be active.
inline constexpr std::uint32_t mixing_clock = 617400;
inline constexpr int fewest_voices = 14;
inline constexpr int voice_count = 32;

// A 24-bit card address as the driver splits it over a high and a low address register.
constexpr std::uint16_t address_high(std::uint32_t address) { return static_cast<std::uint16_t>((address >> 7) & 0x1FFF); }
constexpr std::uint16_t address_low(std::uint32_t address) { return static_cast<std::uint16_t>(address << 9); }

// The output gain in 1/4096: the card's own level is 4096. Other gains scale the voices' sum
// before it is rounded and clamped to 16 bits, so a dense module can be played without clipping.
inline constexpr std::uint32_t unity_gain = 4096;
inline constexpr std::uint32_t highest_gain = 10 * unity_gain;  // +20 dB

struct CardOptions {
  std::uint32_t output_rate = 44100;  // 8000 .. 384000
  MixPath mix_path = MixPath::fast;
  std::uint32_t gain = unity_gain;    // 0 .. highest_gain
};

class Card {
 public:
  // Throws std::invalid_argument for an output rate the card cannot make or a gain above the highest.
  explicit Card(CardOptions options = {});

  // Port accesses at machine time t; offset is relative to the card's base port. Ports the card
  // does not have ignore writes and read 0xFF. A 16-bit access is the byte at offset followed by
  // the byte at offset + 1. Times never go back: an access earlier than the last is taken as
  // happening at the last.
  void write8(std::uint16_t offset, std::uint8_t value, MachineTime t);
  void write16(std::uint16_t offset, std::uint16_t value, MachineTime t);
  std::uint8_t read8(std::uint16_t offset, MachineTime t);
  std::uint16_t read16(std::uint16_t offset, MachineTime t);

  // Runs the card up to machine time t (every card sample due before t).
  void advance_to(MachineTime t);

  // Appends every output frame made so far and not yet taken, as interleaved 16-bit left and
  // right samples at the output rate; returns how many frames it appended. The output trails
  // the card by at most Resampler::lookahead() card samples. Of output nobody takes, about the
  // last untaken_seconds are kept: older sound is dropped rather than memory filled.
  static constexpr std::uint32_t untaken_seconds = 10;
  std::size_t take_output(std::vector<std::int16_t>& pcm);

  std::uint32_t output_rate() const { return resampler_.output_rate(); }
  int active_voices() const { return active_voices_; }
  MachineTime now() const { return now_; }
  const Voice& voice(int index) const { return voices_[static_cast<std::size_t>(index)]; }

 private:
  void write_register(std::uint8_t number, std::uint16_t value);
  void write_voice_register(Voice& v, std::uint8_t number, std::uint16_t value);
  std::uint16_t read_register(std::uint8_t number) const;
  void reset_synthesizer();
  void set_active_voices(int count);
  void run_updates(std::uint64_t count);
  void drop_stale_output();
  std::uint32_t memory_address() const { return memory_address_ & address_mask; }

  // Machine time with 617400 parts to the clock tick, so that card samples (1193181 * voices
  // parts apart) fall on whole numbers.
  static constexpr std::uint64_t parts_per_clock = mixing_clock;

  VoiceMixer mix_voice_;
  std::uint32_t gain_;
  std::array<Voice, voice_count> voices_{};
  std::vector<std::uint8_t> memory_;
  int active_voices_ = fewest_voices;
  std::uint8_t selected_voice_ = 0;
  std::uint8_t selected_register_ = 0;
  std::uint8_t data_low_latch_ = 0;       // the low data byte, until the high byte completes a write
  std::uint32_t memory_address_ = 0;      // card address of the memory data port
  std::uint8_t reset_ = 0;                // powered on in reset, silent until a driver starts it
  std::uint8_t mix_control_ = 0x0B;       // inputs and output off until a driver opens them
  MachineTime now_ = 0;
  std::uint64_t next_update_ = 0;         // machine time of the next card sample, in parts
  std::vector<std::int64_t> accumulators_;
  std::vector<std::int16_t> frames_;
  std::vector<std::int16_t> earlier_output_;  // output made and not yet taken (at a change of rate, or too much)
  Resampler resampler_;
};

}  // namespace platform::gf1
