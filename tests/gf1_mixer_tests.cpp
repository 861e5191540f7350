// The fast voice mixer against the plain one: the same bytes and the same voice state, whatever
// the voice is doing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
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

// Mixes blocks of the given lengths from the same voice with the plain mixer and `mixer`, and
// checks that the sums and the voice agree after every block.
void expect_as_plain(VoiceMixer mixer, const Voice& initial, const std::uint8_t* memory, std::initializer_list<int> blocks,
                     const std::string& what) {
  Voice plain = initial;
  Voice other = initial;
  for (const int updates : blocks) {
    std::vector<std::int64_t> plain_sum(2 * updates, 7);
    std::vector<std::int64_t> other_sum(2 * updates, 7);
    mix_voice_plain(plain, memory, plain_sum.data(), updates);
    mixer(other, memory, other_sum.data(), updates);
    ASSERT_EQ(plain_sum, other_sum) << what << ", block of " << updates;
    ASSERT_TRUE(same_voice(plain, other)) << what << ", block of " << updates;
  }
}

constexpr VoiceMixer fast_mixers[] = {mix_voice_portable, mix_voice_fast};

// Card memory followed by a page that cannot be read: a load past the card's last byte stops
// the test instead of going unseen.
class GuardedMemory {
 public:
  GuardedMemory() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (memory_bytes + page - 1) / page * page + page;
    void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("cannot map the card's memory");
    base_ = static_cast<std::uint8_t*>(mapped);
    mprotect(base_ + size_ - page, page, PROT_NONE);
    bytes_ = base_ + size_ - page - memory_bytes;
  }
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;
  ~GuardedMemory() { munmap(base_, size_); }
  std::uint8_t* data() { return bytes_; }

 private:
  std::uint8_t* base_ = nullptr;
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

TEST(Gf1Mixer, FastMixerGivesThePlainMixersBytesAndState) {
  Lcg rng{12345};
  std::vector<std::uint8_t> memory(memory_bytes);
  for (auto& byte : memory) byte = static_cast<std::uint8_t>(rng.next());
  for (int trial = 0; trial < 3000; ++trial) {
    const Voice initial = random_voice(rng);
    for (const VoiceMixer mixer : fast_mixers) {
      expect_as_plain(mixer, initial, memory.data(), {1, 37, 512, 300}, "trial " + std::to_string(trial));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Gf1Mixer, FastMixersGiveThePlainMixersBytesWhereTheirLoadsMeetAnEdge) {
  // The fast mixers read a sample and its neighbour in one load of several bytes; near the top
  // of memory, where a 16-bit voice's next word wraps to the start of its bank, and for steps too
  // long to find eight updates' samples in one 16-byte load, they must read what the card does,
  // and nothing past its memory.
  struct Case {
    const char* what;
    std::uint8_t mode;
    std::uint32_t loop_start;  // card addresses (words for a 16-bit voice)
    std::uint32_t end;
    std::uint32_t start;
    std::uint16_t frequency;
  };
  const Case cases[] = {
      {"8-bit to the last byte", voice_loop, 0xFFF00, 0xFFFFF, 0xFFF78, 0x0100},
      {"8-bit backward to the last byte", voice_loop | voice_ping_pong | voice_backward, 0xFFF00, 0xFFFFF, 0xFFFFD, 0x0100},
      {"8-bit long steps", voice_loop, 0x10000, 0x30000, 0x10000, 0x3000},
      {"8-bit long steps backward", voice_loop | voice_backward, 0x10000, 0x30000, 0x2FFF0, 0x3000},
      {"8-bit one step short of the windows", voice_loop, 0x1000, 0x9000, 0x1000, 2 * 2389},
      {"8-bit one step past the windows", voice_loop, 0x1000, 0x9000, 0x1000, 2 * 2390},
      {"8-bit backward, one step short of the windows", voice_loop | voice_backward, 0x1000, 0x9000, 0x8F00, 2 * 2389},
      {"16-bit over word 0x1FFFF", voice_16bit | voice_loop, 0x1FF00, 0x20100, 0x1FF80, 0x0200},
      {"16-bit backward over word 0x3FFFF", voice_16bit | voice_loop | voice_backward, 0x3FF00, 0x40100, 0x40080, 0x0200},
      {"16-bit to the last word", voice_16bit | voice_loop, 0xFFF00, 0xFFFFF, 0xFFF80, 0x0300},
  };
  // The generator's top bits: its low ones repeat every 64 KB, as would the bytes on either
  // side of a bank.
  Lcg rng{777};
  GuardedMemory memory;
  for (std::uint32_t a = 0; a < memory_bytes; ++a) memory.data()[a] = static_cast<std::uint8_t>(rng.next() >> 16);
  for (const Case& c : cases) {
    Voice v;
    v.control = c.mode;
    v.loop_start = c.loop_start << fraction_bits;
    v.end = c.end << fraction_bits;
    v.position = (c.start << fraction_bits) | 0x155;
    v.frequency = c.frequency;
    v.volume = 0xE800;
    v.pan = 3;
    for (const VoiceMixer mixer : fast_mixers) {
      expect_as_plain(mixer, v, memory.data(), {512, 512, 77, 512}, c.what);
    }
  }
}

TEST(Gf1Mixer, ABackwardVoiceStandingStillBelowItsLoopStartIsSentBackIntoItsLoopByEveryMixer) {
  // A step of 0 or 1 (frequency 0 or 1) moves the position less than a sample, yet the card
  // still meets the loop bound on the next update.
  std::vector<std::uint8_t> memory(memory_bytes);
  for (std::uint32_t a = 0; a < memory_bytes; ++a) memory[a] = static_cast<std::uint8_t>(a * 7 + (a >> 8));
  for (const std::uint16_t frequency : {0, 1}) {
    for (const std::uint8_t mode : {std::uint8_t(voice_loop | voice_backward),
                                    std::uint8_t(voice_loop | voice_ping_pong | voice_backward)}) {
      Voice v;
      v.control = mode;
      v.loop_start = 0x2000 << fraction_bits;
      v.end = 0x3000 << fraction_bits;
      v.position = (0x1F00 << fraction_bits) | 0x155;
      v.frequency = frequency;
      v.volume = 0xE800;
      v.pan = 7;
      for (const VoiceMixer mixer : fast_mixers) {
        expect_as_plain(mixer, v, memory.data(), {1, 64, 300}, "frequency " + std::to_string(frequency));
      }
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
