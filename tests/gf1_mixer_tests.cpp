// The fast voice mixer against the plain one: the same bytes and the same voice state, whatever
// the voice is doing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gf1/mixer.h"
#include "platform/gf1/voice.h"

namespace platform::gf1 {
namespace {

// A small deterministic generator, so a failure can be replayed from its seed.
struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }
};

Voice random_voice(Lcg& rng) {
  static constexpr std::uint8_t modes[] = {0, voice_loop, voice_loop | voice_ping_pong};
  Voice v;
  v.control = modes[rng.below(3)];
  if (rng.below(4) == 0) v.control |= voice_16bit;
  if (rng.below(4) == 0) v.control |= voice_backward;
  if (rng.below(8) == 0) v.control |= voice_stopped | voice_stop;
  const std::uint32_t start = rng.below(0xF0000);
  const std::uint32_t length = rng.below(4) == 0 ? rng.below(4) : 1 + rng.below(3000);
  v.loop_start = (start << 9) | rng.below(512);
  v.end = ((start + length) << 9) | (rng.below(3) == 0 ? rng.below(512) : 0);
  v.position = ((start + rng.below(length + 2)) << 9) | rng.below(512);
  v.frequency = static_cast<std::uint16_t>(rng.below(3) == 0 ? rng.next() : rng.below(2048));
  v.volume = static_cast<std::uint16_t>(rng.next());
  v.pan = static_cast<std::uint8_t>(rng.below(16));
  v.ramp_rate = static_cast<std::uint8_t>(rng.next());
  if (rng.below(4) == 0) v.ramp_rate &= 0x3F;  // many short ramps, steps every update
  v.ramp_start = static_cast<std::uint8_t>(rng.next());
  v.ramp_end = static_cast<std::uint8_t>(rng.next());
  v.ramp_count = static_cast<std::uint16_t>(rng.below(600));
  static constexpr std::uint8_t ramps[] = {0x00, 0x40, 0x03, ramp_loop, ramp_loop | ramp_bounce | ramp_down};
  write_ramp_control(v, ramps[rng.below(5)]);
  return v;
}

bool same_voice(const Voice& a, const Voice& b) {
  return a.control == b.control && a.frequency == b.frequency && a.loop_start == b.loop_start && a.end == b.end &&
         a.position == b.position && a.volume == b.volume && a.ramp_rate == b.ramp_rate &&
         a.ramp_start == b.ramp_start && a.ramp_end == b.ramp_end && a.ramp_control == b.ramp_control &&
         a.pan == b.pan && a.ramp_count == b.ramp_count;
}

TEST(Gf1Mixer, FastMixerGivesThePlainMixersBytesAndState) {
  Lcg rng{12345};
  std::vector<std::uint8_t> memory(memory_bytes);
  for (auto& byte : memory) byte = static_cast<std::uint8_t>(rng.next());
  for (int trial = 0; trial < 3000; ++trial) {
    const Voice initial = random_voice(rng);
    Voice plain = initial;
    Voice fast = initial;
    for (const int updates : {1, 37, 512, 300}) {
      std::vector<std::int64_t> plain_sum(2 * updates, 7);
      std::vector<std::int64_t> fast_sum(2 * updates, 7);
      mix_voice_plain(plain, memory.data(), plain_sum.data(), updates);
      mix_voice_fast(fast, memory.data(), fast_sum.data(), updates);
      ASSERT_EQ(plain_sum, fast_sum) << "trial " << trial << ", block of " << updates;
      ASSERT_TRUE(same_voice(plain, fast)) << "trial " << trial << ", block of " << updates;
    }
  }
}

TEST(Gf1Mixer, VoicesAtTheTopOfMemoryStayInsideIt) {
  // A voice running to the last card address reads nothing beyond the card's memory.
  std::vector<std::uint8_t> memory(memory_bytes, 0x40);
  for (const auto mixer : voice_mixers) {
    for (const std::uint8_t mode : {std::uint8_t{0}, voice_loop, voice_16bit, std::uint8_t(voice_16bit | voice_loop)}) {
      Voice v;
      v.control = mode;
      v.loop_start = 0xFFF00u << 9;
      v.end = position_mask;
      v.position = 0xFFFF0u << 9;
      v.frequency = 0x7FFE;
      v.volume = 0xF000;
      std::vector<std::int64_t> sum(2 * 512, 0);
      mixer(v, memory.data(), sum.data(), 512);
      EXPECT_LE(v.position, position_mask);
    }
  }
}

}  // namespace
}  // namespace platform::gf1
