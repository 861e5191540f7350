// Test doubles for the music tests: the general test machine with a sound card that records its
// port traffic and keeps a small register file so the driver can read back what it wrote, a scheduler that runs
// the music task by the 120 Hz accumulator rule, and builders for tiny modules.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "music/music_task.h"
#include "music/mxm_writer.h"
#include "music/player.h"
#include "music/player_tick.h"
#include "platform/machine.h"
#include "tests/fake_machine.h"

namespace music_test {

// One port access, or an interrupt-flag change (port 0, write, value 'D' or 'E').
struct PortAccess {
  bool write = true;
  std::uint16_t port = 0;
  std::uint16_t value = 0;
  bool wide = false;
};

// A register write decoded from the recorded traffic: voice, register, value.
struct RegisterWrite {
  std::uint8_t voice;
  std::uint8_t reg;
  std::uint16_t value;
  friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const RegisterWrite& w) {
  return out << "{voice " << int(w.voice) << ", reg 0x" << std::hex << int(w.reg) << " := 0x" << w.value << std::dec
             << "}";
}

// The general test machine, with a sound card: port traffic recorded, a register file to read
// back, card memory, and interrupt-flag changes in the same record.
class CardMachine : public test_support::FakeMachine {
 public:
  explicit CardMachine(std::string ultrasnd = "ULTRASND=220,1,1,5,5") : FakeMachine(1u << 16) {
    for (const std::string& text : {std::string("PATH=C:\\"), ultrasnd}) {
      if (text.empty()) continue;
      environment.insert(environment.end(), text.begin(), text.end());
      environment.push_back(0);
    }
    environment.push_back(0);
  }

  std::uint16_t base = 0x220;
  std::vector<PortAccess> accesses;
  std::vector<std::uint8_t> card_memory = std::vector<std::uint8_t>(1 << 20, 0);
  // Voice registers as last written: [voice][register].
  std::array<std::array<std::uint16_t, 0x50>, 32> registers{};
  // What reading the ramp control gives: when false the ramp never ends.
  bool ramps_finish = true;
  int ramp_polls = 0;
  int interrupt_depth = 0;

  // The register writes, in order, with the voice selected at the time.
  std::vector<RegisterWrite> register_writes() const {
    std::vector<RegisterWrite> out;
    std::uint8_t voice = 0;
    std::uint8_t reg = 0;
    for (const PortAccess& a : accesses) {
      if (!a.write) continue;
      const int offset = a.port - base;
      if (offset == 0x102) voice = static_cast<std::uint8_t>(a.value);
      else if (offset == 0x103) reg = static_cast<std::uint8_t>(a.value);
      else if ((offset == 0x104 || offset == 0x105) && reg < 0x80) out.push_back({voice, reg, a.value});
    }
    return out;
  }
  std::vector<RegisterWrite> writes_of(std::uint8_t reg) const {
    std::vector<RegisterWrite> out;
    for (const RegisterWrite& w : register_writes())
      if (w.reg == reg) out.push_back(w);
    return out;
  }

  void port_out8(std::uint16_t port, std::uint8_t value) override {
    accesses.push_back({true, port, value, false});
    const int offset = port - base;
    if (offset == 0x102) voice_ = value & 31;
    else if (offset == 0x103) register_ = value;
    else if (offset == 0x105) store(value);
    else if (offset == 0x107) card_memory[memory_address_ & 0xFFFFF] = value;
  }
  void port_out16(std::uint16_t port, std::uint16_t value) override {
    accesses.push_back({true, port, value, true});
    if (port - base == 0x104) store(value);
  }
  std::uint8_t port_in8(std::uint16_t port) override {
    accesses.push_back({false, port, 0, false});
    if (port - base != 0x105) return 0xFF;
    const std::uint8_t reg = static_cast<std::uint8_t>(register_ - 0x80);
    if (reg == 0x0D) {
      ++ramp_polls;
      return static_cast<std::uint8_t>((registers[voice_][reg] & 0xFE) | (ramps_finish ? 1 : 0));
    }
    return reg < 0x50 ? static_cast<std::uint8_t>(registers[voice_][reg]) : 0;
  }
  std::uint16_t port_in16(std::uint16_t port) override {
    accesses.push_back({false, port, 0, true});
    const std::uint8_t reg = static_cast<std::uint8_t>(register_ - 0x80);
    return port - base == 0x104 && reg < 0x50 ? registers[voice_][reg] : 0xFFFF;
  }
  void disable_interrupts() override {
    ++interrupt_depth;
    accesses.push_back({true, 0, 'D', false});
  }
  void enable_interrupts() override {
    --interrupt_depth;
    accesses.push_back({true, 0, 'E', false});
  }

 private:
  void store(std::uint16_t value) {
    if (register_ == 0x43) memory_address_ = (memory_address_ & 0xF0000) | value;
    else if (register_ == 0x44) memory_address_ = (memory_address_ & 0xFFFF) | ((value & 0x0F) << 16);
    if (register_ < 0x50) registers[voice_][register_] = value;
  }

  std::uint8_t voice_ = 0;
  std::uint8_t register_ = 0;
  std::uint32_t memory_address_ = 0;
};

// Runs the music task as the 120 Hz scheduler does: each tick the rate is subtracted from the
// accumulator, and when the result is not above 0, 12000 is added back and the task runs once.
class FakeScheduler : public music::MusicTaskControl {
 public:
  music::MusicCallback callback = nullptr;
  void* context = nullptr;
  std::uint32_t rate = 0;
  bool enabled = false;
  std::int64_t accumulator = 12000;
  std::uint64_t calls = 0;
  std::vector<std::uint32_t> rates;  // every rate asked for, in order

  void set_music_task(music::MusicCallback cb, void* ctx, std::uint32_t r) override {
    callback = cb;
    context = ctx;
    rate = r;
    enabled = true;
    rates.push_back(r);
  }
  void set_music_rate(std::uint32_t r) override {
    rate = r;
    rates.push_back(r);
  }
  void disable_music_task() override { enabled = false; }

  void run(std::uint64_t ticks) {
    for (std::uint64_t t = 0; t < ticks; ++t) {
      if (!enabled) continue;
      accumulator -= rate;
      if (accumulator > 0) continue;
      accumulator += 12000;
      ++calls;
      callback(context);
    }
  }
};

// A looped 8-bit sample of `length` values, one instrument mapping every note to it.
inline music::MxmInstrumentData simple_instrument(std::uint32_t length = 64, std::uint8_t volume = 64) {
  music::MxmInstrumentData instrument;
  music::MxmSampleData sample;
  for (std::uint32_t i = 0; i < length; ++i) sample.values.push_back(static_cast<std::int16_t>((i * 37) % 200 - 100));
  sample.loop = music::MxmLoop::forward;
  sample.loop_start = 0;
  sample.loop_length = length;
  sample.volume = volume;
  instrument.samples.push_back(sample);
  return instrument;
}

// A song of one pattern whose rows are given for channel 0 (other channels empty).
inline music::MxmSong one_channel_song(const std::vector<music::MxmCell>& rows, std::uint8_t speed = 6,
                                       std::uint32_t channels = 1) {
  music::MxmSong song;
  song.channel_count = channels;
  song.speed = speed;
  song.orders = {0};
  song.instruments.push_back(simple_instrument());
  music::MxmPatternData pattern;
  pattern.rows = static_cast<std::uint32_t>(rows.size());
  pattern.cells.resize(rows.size() * channels);
  for (std::size_t r = 0; r < rows.size(); ++r) pattern.cells[r * channels] = rows[r];
  song.patterns.push_back(pattern);
  return song;
}

// A started module ticked by hand, with no card: the flags the voice update would clear are
// cleared before each tick as it would.
struct Ticked {
  CardMachine machine{""};
  FakeScheduler scheduler;
  music::PlayerState state;
  std::vector<std::uint8_t> module;

  explicit Ticked(const music::MxmSong& song) {
    music::MxmWriteResult written = music::write_mxm(song);
    EXPECT_EQ(written.error, "");
    module = written.bytes;
    EXPECT_EQ(music::player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()),
                                 "t", 65536, music::find_card),
              1);
    music::player_start(state, 0);
  }
  void tick() {
    for (music::ChannelState& c : state.channels) c.restart_pending = c.new_sample = false;
    music::music_tick(state);
  }
};

}  // namespace music_test
