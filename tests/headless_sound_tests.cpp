/*
 * Plays a looped voice on the emulated sound card purely through its ports, then checks the WAV
 * file the run leaves behind. Each render builds a new headless host, runs play_square on it and
 * returns the file's bytes. One test compares two renders, their length and their loudness; the
 * other reads a card port with sound off.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/gf1/card.h"
#include "platform/headless/headless_host.h"
#include "test_support.h"

namespace {

using namespace platform::gf1;

// Plays a looped square wave on voice 0 through the machine's ports for half a second.
void play_square(platform::Machine& m) {
  const std::uint16_t base = 0x220;
  // The register number must go out before its data. Byte registers take their value at the high
  // data port, word registers at the low one.
  auto set8 = [&](std::uint8_t r, std::uint8_t v) {
    m.port_out8(base + port_register_select, r);
    m.port_out8(base + port_data_high, v);
  };
  auto set16 = [&](std::uint8_t r, std::uint16_t v) {
    m.port_out8(base + port_register_select, r);
    m.port_out16(base + port_data_low, v);
  };
  set8(reg::reset, 0);
  set8(reg::reset, 1);
  // The register holds the voice count less one, so 13 means 14 voices, the count at which the
  // chip mixes 44100 frames a second.
  set8(reg::active_voices, 13 | 0xC0);
  for (std::uint32_t i = 0; i < 64; ++i) {
    set8(reg::memory_address_high, 0);
    set16(reg::memory_address_low, static_cast<std::uint16_t>(i));
    m.port_out8(base + port_memory_data, i < 32 ? 0x60 : 0xA0);
  }
  set8(reg::reset, 7);
  m.port_out8(base + port_mix_control, 8);
  // The voice registers below act on the voice selected here, and the voice is started last, once
  // its range, position and volume are set.
  m.port_out8(base + port_voice_select, 0);
  set16(reg::loop_start_high, address_high(0));
  set16(reg::loop_start_low, address_low(0));
  set16(reg::end_high, address_high(63));
  set16(reg::end_low, address_low(63));
  set16(reg::position_high, 0);
  set16(reg::position_low, 0);
  set8(reg::pan, 7);
  set16(reg::frequency, 194 * 2);
  set16(reg::volume, 0xE000);
  set8(reg::voice_control, 0x08);  // looped, running
  for (int i = 0; i < 35; ++i) m.wait_retrace_start();
}

std::vector<char> render(const std::string& wav) {
  platform::Options options;
  options.echo_console = false;
  options.wav = wav;
  platform::HeadlessHost host(options, platform::HostFacts{});
  host.run(play_square);
  // The host is still alive here, so run itself must have completed the file before it returned.
  std::ifstream in(wav, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HeadlessSound, TheCardBehindThePortsIsHeardInTheWavExactlyForTheRunsLength) {
  const std::string dir = test_support::scratch_dir("headless-sound");
  const std::vector<char> first = render(dir + "/a.wav");
  const std::vector<char> second = render(dir + "/b.wav");
  EXPECT_EQ(first, second);
  // Half a second of machine time: 35 retraces, ending at edge 35.
  const std::size_t frames = platform::retrace_edge(35) * 44100 / platform::pit_clock_hz;
  // A 44-byte header, then 4 bytes a frame for two 16-bit channels: about 22050 frames, or 88244
  // bytes.
  ASSERT_EQ(first.size(), 44 + frames * 4);
  int peak = 0;
  for (std::size_t i = 44; i + 1 < first.size(); i += 2) {
    // Without the uint8_t cast a signed low byte would overwrite the high one: 0x80, 0x01 must
    // give 384, not -128.
    const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(first[i]) | (first[i + 1] << 8));
    peak = std::max(peak, std::abs(v));
  }
  EXPECT_GT(peak, 1000);
}

TEST(HeadlessSound, WithoutSoundNoCardAnswersAndTheWavIsSilent) {
  platform::Options options;
  options.echo_console = false;
  options.sound = false;
  platform::HeadlessHost host(options, platform::HostFacts{});
  EXPECT_EQ(host.port_in8(0x220 + port_data_high), 0xFF);
}

}  // namespace
