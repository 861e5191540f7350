#include "music/card_driver.h"

#include <algorithm>

#include "music/mxm_format.h"
#include "music/pitch.h"
#include "platform/integer.h"
#include "platform/machine.h"

namespace music::card {
namespace {

// Register access on one card; every write and read goes through the base port.
struct Ports {
  platform::Machine& machine;
  std::uint16_t base;

  void delay() const {
    for (int i = 0; i < 7; ++i) machine.port_in8(static_cast<std::uint16_t>(base + memory_data));
  }
  void select_voice(std::uint32_t voice) const {
    machine.port_out8(static_cast<std::uint16_t>(base + voice_select), static_cast<std::uint8_t>(voice));
  }
  void write8(std::uint8_t reg, std::uint8_t value) const {
    machine.port_out8(static_cast<std::uint16_t>(base + register_select), reg);
    machine.port_out8(static_cast<std::uint16_t>(base + data_high), value);
  }
  void write16(std::uint8_t reg, std::uint16_t value) const {
    machine.port_out8(static_cast<std::uint16_t>(base + register_select), reg);
    machine.port_out16(static_cast<std::uint16_t>(base + data_low), value);
  }
  std::uint8_t read8(std::uint8_t reg) const {
    machine.port_out8(static_cast<std::uint16_t>(base + register_select), static_cast<std::uint8_t>(reg + read_offset));
    return machine.port_in8(static_cast<std::uint16_t>(base + data_high));
  }
  std::uint16_t read16(std::uint8_t reg) const {
    machine.port_out8(static_cast<std::uint16_t>(base + register_select), static_cast<std::uint8_t>(reg + read_offset));
    return machine.port_in16(static_cast<std::uint16_t>(base + data_low));
  }
  // The card wants ramp control, and voice control when it stops a voice, written twice.
  void write8_twice(std::uint8_t reg, std::uint8_t value) const {
    write8(reg, value);
    delay();
    write8(reg, value);
  }
  // A 24-bit address: bits 7..19 into the high register, bits 0..6 at the top of the low one.
  void write_address(std::uint8_t high_reg, std::uint8_t low_reg, std::uint32_t address) const {
    write16(high_reg, static_cast<std::uint16_t>((address >> 7) & 0x1FFF));
    write16(low_reg, static_cast<std::uint16_t>(address << 9));
  }
  void fast_ramp_down() const {
    write8(ramp_start, 0x04);
    write8(ramp_end, 0xFC);
    write8_twice(ramp_control, ramp_down);
  }
};

bool starts_with(const std::uint8_t* text, std::size_t length, const char* prefix) {
  for (std::size_t i = 0; prefix[i] != 0; ++i)
    if (i >= length || text[i] != static_cast<std::uint8_t>(prefix[i])) return false;
  return true;
}

}  // namespace

std::uint16_t find_port(const std::vector<std::uint8_t>& environment) {
  std::size_t at = 0;
  while (at < environment.size() && environment[at] != 0) {
    std::size_t end = at;
    while (end < environment.size() && environment[end] != 0) ++end;
    const std::uint8_t* text = environment.data() + at;
    const std::size_t length = end - at;
    // "ULTRASND=2", a digit d, then "0,".
    if (starts_with(text, length, "ULTRASND=2") && length >= 13 && text[10] >= '0' && text[10] <= '9' &&
        text[11] == '0' && text[12] == ',')
      return static_cast<std::uint16_t>(0x200 + 16 * (text[10] - '0'));
    at = end + 1;
  }
  return 0;
}

void reset(platform::Machine& machine, std::uint16_t port, std::uint32_t voices) {
  const Ports card{machine, port};
  card.write8(reset_register, 0);
  card.delay();
  card.delay();
  card.write8(reset_register, 1);
  card.delay();
  card.delay();
  const std::uint32_t active = std::max<std::uint32_t>(voices, 14);
  card.write8(active_voices, static_cast<std::uint8_t>((active - 1) | 0xC0));
  for (std::uint32_t voice = 0; voice < 32; ++voice) {
    card.select_voice(voice);
    card.write16(current_volume, 0);
    card.write8_twice(voice_control, voice_stop);
    card.write8_twice(ramp_control, ramp_stop);
    card.write8(ramp_rate, 0x3F);
    card.delay();
  }
  card.write8(reset_register, 7);
  card.select_voice(0);
  machine.port_out8(static_cast<std::uint16_t>(port + mix_control), 8);
}

void upload(platform::Machine& machine, std::uint16_t port, const std::uint8_t* block, std::uint32_t bytes) {
  const Ports card{machine, port};
  const std::uint32_t sent = mxm::uploaded_bytes(bytes);
  for (std::uint32_t unit = 0; unit < sent; unit += 16) {
    machine.disable_interrupts();
    card.write8(memory_address_high, static_cast<std::uint8_t>(unit >> 16));
    for (std::uint32_t i = 0; i < 16; ++i) {
      card.write16(memory_address_low, static_cast<std::uint16_t>(unit + i));
      machine.port_out8(static_cast<std::uint16_t>(port + memory_data), block[unit + i]);
    }
    machine.enable_interrupts();
  }
}

void set_volume(platform::Machine& machine, std::uint16_t port, std::uint16_t volume) {
  const Ports card{machine, port};
  const std::uint16_t current = card.read16(current_volume);
  if (volume == current) return;
  const int difference = volume > current ? volume - current : current - volume;
  if (difference < 0x1000) {
    card.write16(current_volume, volume);
    return;
  }
  const std::uint16_t lower = std::max<std::uint16_t>(std::min(volume, current), 0x1000);
  const std::uint16_t upper = std::min<std::uint16_t>(std::max(volume, current), 0xFC00);
  card.write8(ramp_start, static_cast<std::uint8_t>(lower >> 8));
  card.write8(ramp_end, static_cast<std::uint8_t>(upper >> 8));
  card.write8_twice(ramp_control, volume > current ? ramp_up : ramp_down);
}

void update_voices(PlayerState& state) {
  const Ports card{*state.machine, state.card_port};
  const bool linear = (state.flags & mxm::flag_linear_table) != 0;

  // A restarted voice is stopped and ramped down fast, so the new note starts from silence.
  for (std::uint32_t c = 0; c < state.channel_count; ++c) {
    ChannelState& channel = state.channels[c];
    if (!channel.playing || !channel.restart_pending) continue;
    card.select_voice(c);
    const std::uint8_t mode = state.module[channel.sample + mxm::sample_mode_at];
    card.write8_twice(voice_control, static_cast<std::uint8_t>(mode | voice_stop));
    card.fast_ramp_down();
    channel.restart_pending = false;
  }
  // One budget for all channels: the ramps run side by side, so the first wait covers most of
  // the others, and a stuck card costs one bounded wait, not one per channel.
  int polls_left = ramp_wait_polls;
  for (std::uint32_t c = 0; c < state.channel_count; ++c) {
    card.select_voice(c);
    while (polls_left > 0 && !(card.read8(ramp_control) & ramp_idle)) --polls_left;
  }
  for (std::uint32_t c = 0; c < state.channel_count; ++c) {
    ChannelState& channel = state.channels[c];
    card.select_voice(c);
    const std::uint8_t* sample = state.module + channel.sample;
    if (channel.playing && channel.new_sample) {
      card.write_address(loop_start_high, loop_start_low, mxm::load_u24(sample + mxm::sample_loop_at));
      card.write_address(end_high, end_low, mxm::load_u24(sample + mxm::sample_end_at));
    }
    if (channel.playing && channel.start_pending) {
      const std::uint32_t end = mxm::load_u24(sample + mxm::sample_end_at);
      const std::uint32_t start = mxm::load_u24(sample + mxm::sample_start_at);
      // An offset past the end starts one value before the end.
      std::uint64_t position = std::uint64_t{start} + channel.start_offset;
      if (position >= end) position = end > start ? end - 1 : start;
      card.write_address(position_high, position_low, static_cast<std::uint32_t>(position));
      const std::uint8_t direction = card.read8(voice_control) & voice_direction;
      card.write8(voice_control, static_cast<std::uint8_t>(sample[mxm::sample_mode_at] | direction));
    }
    const bool running = channel.playing && !(card.read8(voice_control) & voice_stopped);
    if (running) {
      card.write8(pan_position, static_cast<std::uint8_t>(channel.output_panning / 16));
      card.write16(frequency_control, frequency_value(linear, channel.output_pitch, state.voice_count));
      const std::uint8_t volume = std::min<std::uint8_t>(channel.output_volume, 128);
      set_volume(*state.machine, state.card_port, state.volume_table[2u * volume]);
    } else {
      card.fast_ramp_down();
    }
    channel.new_sample = false;
    channel.start_pending = false;
  }
}

}  // namespace music::card
