#include "platform/gf1/card.h"

#include <algorithm>
#include <stdexcept>

namespace platform::gf1 {

namespace {

// Card samples mixed at a time: small enough for the accumulators to stay in the first-level cache.
constexpr int block_updates = 512;

// The high register holds address bits 19..7 in its bits 12..0, the low one bits 6..0 in its
// bits 15..9 over the 9 fraction bits, so the 20.9 address is simply high:low.
void set_high(std::uint32_t& address, std::uint16_t value) {
  address = (address & 0xFFFF) | (static_cast<std::uint32_t>(value & 0x1FFF) << 16);
}
void set_low(std::uint32_t& address, std::uint16_t value) { address = (address & ~0xFFFFu) | value; }
std::uint16_t high_of(std::uint32_t address) { return static_cast<std::uint16_t>(address >> 16); }
std::uint16_t low_of(std::uint32_t address) { return static_cast<std::uint16_t>(address); }

// The accumulators' sums as 16-bit samples, rounded and clamped. Built for AVX2 as well, and
// picked by the processor at load time: this loop is a good part of the card's time when the
// voices are few. Other processors (WebAssembly) have only the portable loop.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void round_to_pcm(const std::int64_t* sums, std::int16_t* pcm, int count) {
  for (int i = 0; i < count; ++i) {
    // The sum is below 2^46, so the rounded sample fits 32 bits, whose low bits an unsigned
    // shift gives as well as a signed one (and faster).
    const auto rounded = static_cast<std::uint64_t>(sums[i]) + (1u << 24);
    const auto sample = static_cast<std::int32_t>(rounded >> 25);
    pcm[i] = static_cast<std::int16_t>(std::clamp(sample, -32768, 32767));
  }
}

// The sums scaled by a gain in 1/4096 first. The gain is below 2^16, so the product stays below
// 2^62 and the scaled sum below 2^50, whose rounded sample still fits 32 bits.
void round_to_pcm_with_gain(std::int64_t* sums, std::int16_t* pcm, int count, std::uint32_t gain) {
  for (int i = 0; i < count; ++i) sums[i] = (sums[i] * static_cast<std::int64_t>(gain)) >> 12;
  round_to_pcm(sums, pcm, count);
}

}  // namespace

Card::Card(CardOptions options)
    : mix_voice_(voice_mixers[static_cast<int>(options.mix_path)]),
      gain_(options.gain),
      memory_(memory_bytes, 0),
      accumulators_(2 * block_updates),
      frames_(2 * block_updates),
      resampler_(options.output_rate) {
  resampler_.set_input_rate(mixing_clock, static_cast<std::uint32_t>(active_voices_));
  if (gain_ > highest_gain) throw std::invalid_argument("card gain above +20 dB");
}

void Card::write8(std::uint16_t offset, std::uint8_t value, MachineTime t) {
  advance_to(t);
  switch (offset) {
    case port_mix_control:
      mix_control_ = value;
      break;
    case port_voice_select:
      selected_voice_ = value & (voice_count - 1);
      break;
    case port_register_select:
      selected_register_ = value;
      break;
    case port_data_low:
      data_low_latch_ = value;
      break;
    case port_data_high:
      // The high byte completes a register write: a 16-bit register takes both bytes, an
      // 8-bit register this one.
      write_register(selected_register_, static_cast<std::uint16_t>(value << 8 | data_low_latch_));
      break;
    case port_memory_data:
      memory_[memory_address()] = value;
      break;
    default:
      break;
  }
}

void Card::write16(std::uint16_t offset, std::uint16_t value, MachineTime t) {
  write8(offset, static_cast<std::uint8_t>(value), t);
  write8(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8), t);
}

std::uint8_t Card::read8(std::uint16_t offset, MachineTime t) {
  advance_to(t);
  switch (offset) {
    case port_voice_select:
      return selected_voice_;
    case port_register_select:
      return selected_register_;
    case port_data_low:
      return static_cast<std::uint8_t>(read_register(selected_register_));
    case port_data_high:
      return static_cast<std::uint8_t>(read_register(selected_register_) >> 8);
    case port_memory_data:
      return memory_[memory_address()];
    default:
      return 0xFF;
  }
}

std::uint16_t Card::read16(std::uint16_t offset, MachineTime t) {
  const std::uint8_t low = read8(offset, t);
  return static_cast<std::uint16_t>(read8(static_cast<std::uint16_t>(offset + 1), t) << 8 | low);
}

void Card::write_register(std::uint8_t number, std::uint16_t value) {
  const std::uint8_t byte = static_cast<std::uint8_t>(value >> 8);
  switch (number) {
    case reg::memory_address_low:
      memory_address_ = (memory_address_ & ~0xFFFFu) | value;
      return;
    case reg::memory_address_high:
      memory_address_ = (memory_address_ & 0xFFFF) | (static_cast<std::uint32_t>(byte & 0x0F) << 16);
      return;
    case reg::reset:
      if ((byte & reset_run) == 0) reset_synthesizer();
      reset_ = byte;
      return;
    case reg::active_voices:
      set_active_voices((byte & 0x1F) + 1);
      return;
    default:
      if (number < reg::active_voices) write_voice_register(voices_[selected_voice_], number, value);
      return;
  }
}

void Card::write_voice_register(Voice& v, std::uint8_t number, std::uint16_t value) {
  const std::uint8_t byte = static_cast<std::uint8_t>(value >> 8);
  switch (number) {
    case reg::voice_control: v.control = byte; break;
    case reg::frequency: v.frequency = value; break;
    case reg::loop_start_high: set_high(v.loop_start, value); break;
    case reg::loop_start_low: set_low(v.loop_start, value); break;
    case reg::end_high: set_high(v.end, value); break;
    case reg::end_low: set_low(v.end, value); break;
    case reg::ramp_rate: v.ramp_rate = byte; break;
    case reg::ramp_start: v.ramp_start = byte; break;
    case reg::ramp_end: v.ramp_end = byte; break;
    case reg::volume: v.volume = value; break;
    case reg::position_high: set_high(v.position, value); break;
    case reg::position_low: set_low(v.position, value); break;
    case reg::pan: v.pan = byte & 0x0F; break;
    case reg::ramp_control: write_ramp_control(v, byte); break;
    default: break;
  }
}

std::uint16_t Card::read_register(std::uint8_t number) const {
  // 8-bit registers read in the high byte, where they are written.
  auto byte = [](std::uint8_t b) { return static_cast<std::uint16_t>(b << 8); };
  const Voice& v = voices_[selected_voice_];
  switch (number) {
    case reg::read | reg::voice_control: return byte(v.control);
    case reg::read | reg::frequency: return v.frequency;
    case reg::read | reg::loop_start_high: return high_of(v.loop_start);
    case reg::read | reg::loop_start_low: return low_of(v.loop_start);
    case reg::read | reg::end_high: return high_of(v.end);
    case reg::read | reg::end_low: return low_of(v.end);
    case reg::read | reg::ramp_rate: return byte(v.ramp_rate);
    case reg::read | reg::ramp_start: return byte(v.ramp_start);
    case reg::read | reg::ramp_end: return byte(v.ramp_end);
    case reg::read | reg::volume: return v.volume;
    case reg::read | reg::position_high: return high_of(v.position);
    case reg::read | reg::position_low: return low_of(v.position);
    case reg::read | reg::pan: return byte(v.pan);
    case reg::read | reg::ramp_control: return byte(v.ramp_control);
    case reg::read | reg::active_voices: return byte(static_cast<std::uint8_t>((active_voices_ - 1) | 0xC0));
    case reg::memory_address_low: return static_cast<std::uint16_t>(memory_address_);
    case reg::memory_address_high: return byte(static_cast<std::uint8_t>(memory_address_ >> 16));
    case reg::reset: return byte(reset_);
    default: return 0;
  }
}

void Card::reset_synthesizer() {
  // Memory survives a reset; the voices and the voice count do not.
  voices_.fill(Voice{});
  set_active_voices(fewest_voices);
}

void Card::set_active_voices(int count) {
  count = std::clamp(count, fewest_voices, voice_count);
  if (count == active_voices_) return;
  active_voices_ = count;
  // The samples made so far are filtered at the rate they were made at.
  resampler_.pull(earlier_output_);
  resampler_.set_input_rate(mixing_clock, static_cast<std::uint32_t>(count));
}

void Card::advance_to(MachineTime t) {
  if (t <= now_) return;
  const std::uint64_t target = t * parts_per_clock;
  const std::uint64_t spacing = std::uint64_t{pit_clock_hz} * static_cast<std::uint64_t>(active_voices_);
  if (next_update_ < target) {
    const std::uint64_t due = (target - next_update_ - 1) / spacing + 1;
    run_updates(due);
    next_update_ += due * spacing;
  }
  now_ = t;
}

void Card::run_updates(std::uint64_t count) {
  const bool running = reset_ & reset_run;
  const bool audible = (reset_ & reset_dac_enable) && (mix_control_ & mix_line_out_off) == 0;
  while (count > 0) {
    const int block = static_cast<int>(std::min<std::uint64_t>(count, block_updates));
    std::fill(accumulators_.begin(), accumulators_.begin() + 2 * block, std::int64_t{0});
    if (running) {
      for (int i = 0; i < active_voices_; ++i) mix_voice_(voices_[static_cast<std::size_t>(i)], memory_.data(), accumulators_.data(), block);
    }
    if (audible && gain_ != unity_gain) {
      round_to_pcm_with_gain(accumulators_.data(), frames_.data(), 2 * block, gain_);
    } else if (audible) {
      round_to_pcm(accumulators_.data(), frames_.data(), 2 * block);
    } else {
      std::fill(frames_.begin(), frames_.begin() + 2 * block, std::int16_t{0});
    }
    resampler_.push(frames_.data(), static_cast<std::size_t>(block));
    count -= static_cast<std::uint64_t>(block);
  }
  drop_stale_output();
}

void Card::drop_stale_output() {
  // Checked once a second of card samples has gathered, so the work is rare and a host that
  // takes its output more often than that never meets it.
  if (resampler_.pending() <= mixing_clock / fewest_voices) return;
  resampler_.pull(earlier_output_);
  const std::size_t keep = 2 * std::size_t{untaken_seconds} * output_rate();
  if (earlier_output_.size() > keep) earlier_output_.erase(earlier_output_.begin(), earlier_output_.end() - static_cast<std::ptrdiff_t>(keep));
}

std::size_t Card::take_output(std::vector<std::int16_t>& pcm) {
  const std::size_t earlier = earlier_output_.size() / 2;
  pcm.insert(pcm.end(), earlier_output_.begin(), earlier_output_.end());
  earlier_output_.clear();
  return earlier + resampler_.pull(pcm);
}

}  // namespace platform::gf1
