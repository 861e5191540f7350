// The card's voices on their own: the volume and pan laws, stepping through memory with loops,
// interpolation and volume ramps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gf1/voice.h"
#include "platform/gf1/volume.h"

namespace platform::gf1 {
namespace {

// These tests pin down a single voice with hand-computed numbers: how volume and pan become side
// gains, how a position steps through a loop, how neighbouring samples blend, and how a volume
// ramp runs. Positions and bounds are fixed point with 9 fraction bits, so 19.5 samples becomes
// 9984, and finer fractions are truncated. Small builders fill in a Voice, the voice functions
// change or read it, and the tests compare the resulting registers. Position and ramp are tested
// separately: advance_position moves the one and advance_ramp the other.
constexpr std::uint32_t at(double samples) { return static_cast<std::uint32_t>(samples * 512); }

TEST(Gf1VolumeLaw, AmplitudeIsMantissaPlus256TimesTwoToTheExponent) {
  struct Case {
    std::int32_t volume12;
    std::int32_t amplitude;
  };
  // The low 8 bits are the mantissa and the top 4 the exponent, giving (256 + mantissa) <<
  // exponent. 0x180 has mantissa 0x80 and exponent 1, so 384 << 1 = 768. By that formula 0x000
  // would be 256, so zero is a case of its own.
  const Case cases[] = {
      {0x000, 0},                 // the bottom of the scale is silence
      {0x001, 257},
      {0x0FF, 511},
      {0x100, 512},               // one exponent up doubles
      {0x180, 384 << 1},
      {0x700, 256 << 7},
      {0xEFF, 511 << 14},
      {0xFFF, 511 << 15},
  };
  for (const Case& c : cases) EXPECT_EQ(volume_amplitude(c.volume12), c.amplitude) << std::hex << c.volume12;
  // Taking a pan attenuation off a low volume can go below zero, which must be silence and not a
  // shift by a negative exponent.
  EXPECT_EQ(volume_amplitude(-5), 0);
}

TEST(Gf1PanLaw, HardPanSilencesTheOtherSideAndTheCentreIsAboutThreeDecibelsDown) {
  const std::uint16_t volume = 0xE000;
  const SideGains full = side_gains(volume, 0);
  EXPECT_EQ(side_gains(volume, 0).right, 0);
  EXPECT_EQ(side_gains(volume, 15).left, 0);
  EXPECT_EQ(side_gains(0xFFF0, 0).right, 0);  // even at the top of the scale
  EXPECT_EQ(side_gains(volume, 15).right, full.left);
  // The law is linear inside an octave, so the centre lies a little above the -3 dB of 0.71.
  for (const int p : {7, 8}) {
    // At 0xE000, 116 units off leaves 0xD8C, or 396 << 13 against 256 << 14, a ratio of 0.77; 141
    // units off leaves 0xD73, a ratio of 0.72. Both sides therefore fit the limits below.
    const SideGains centre = side_gains(volume, static_cast<std::uint8_t>(p));
    for (const std::int32_t side : {centre.left, centre.right}) {
      EXPECT_GT(static_cast<double>(side) / full.left, 0.68) << p;
      EXPECT_LT(static_cast<double>(side) / full.left, 0.80) << p;
    }
  }
  // Starting at 1 leaves a left neighbour to compare with. The left gain must fall strictly from
  // step to step, and position p must mirror 15 - p.
  for (int p = 1; p < 16; ++p) {
    const SideGains here = side_gains(volume, static_cast<std::uint8_t>(p));
    const SideGains mirrored = side_gains(volume, static_cast<std::uint8_t>(15 - p));
    EXPECT_LT(here.left, side_gains(volume, static_cast<std::uint8_t>(p - 1)).left) << p;
    EXPECT_EQ(here.left, mirrored.right) << p;
  }
}

TEST(Gf1PanLaw, AttenuationIsSubtractedOnTheLogarithmicScale) {
  // Pan position 7 takes 116 units off the left side: the same as a volume 116 units lower.
  const std::uint16_t volume = 0x9A30;
  // The 12-bit volume sits in the top bits of the 16-bit register, so units are shifted left by 4
  // before they are subtracted.
  EXPECT_EQ(side_gains(volume, 7).left, side_gains(static_cast<std::uint16_t>(volume - (116 << 4)), 0).left);
  // The right side loses 141 units at position 7. It is compared with a left gain because at pan 0
  // the right side is silent.
  EXPECT_EQ(side_gains(volume, 7).right, side_gains(static_cast<std::uint16_t>(volume - (141 << 4)), 0).left);
}

Voice moving_voice(std::uint8_t mode, double start, double end, double position, double step) {
  Voice v;
  v.control = mode;
  v.loop_start = at(start);
  v.end = at(end);
  v.position = at(position);
  // The frequency register has one more fraction bit than the position, hence the shift. Steps
  // must stay below 64 samples, or the value no longer fits 16 bits.
  v.frequency = static_cast<std::uint16_t>(at(step) << 1);
  return v;
}

TEST(Gf1VoiceStepping, LoopModesWrapTurnAndStopAtTheirBounds) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    double position;
    double step;
    double expected_position;
    bool stopped;
    bool backward;
  };
  // Loop from 10 to 20 in every case.
  const Case cases[] = {
      {"forward loop keeps the overshoot", voice_loop, 19.5, 1.25, 10.75, false, false},
      {"forward loop below its end", voice_loop, 18.0, 1.5, 19.5, false, false},
      {"forward loop shorter than a step", voice_loop, 19.0, 23.0, 12.0, false, false},
      {"ping-pong turns at the end", voice_loop | voice_ping_pong, 19.5, 1.25, 19.25, false, true},
      {"ping-pong turns at the start", voice_loop | voice_ping_pong | voice_backward, 10.5, 1.25, 10.75, false, false},
      {"backward forward loop jumps to the end", voice_loop | voice_backward, 10.5, 1.25, 19.25, false, true},
      {"one-shot stops at the end", 0, 19.5, 1.25, 20.0, true, false},
      {"backward one-shot stops at the start", voice_backward, 10.5, 1.25, 10.0, true, true},
  };
  // With bounds 10 and 20, 19.5 + 1.25 = 20.75 wraps to 10.75 or reflects to 19.25. For the long
  // step, 19 + 23 = 42 is 22 past the end; whole loop lengths of 10 are dropped, leaving 2 and so
  // 12. A one-shot is clamped to its bound instead. The values are multiples of a quarter, so at()
  // holds them exactly.
  for (const Case& c : cases) {
    Voice v = moving_voice(c.mode, 10, 20, c.position, c.step);
    advance_position(v);
    EXPECT_EQ(v.position, at(c.expected_position)) << c.name;
    EXPECT_EQ((v.control & voice_stopped) != 0, c.stopped) << c.name;
    EXPECT_EQ((v.control & voice_backward) != 0, c.backward) << c.name;
    EXPECT_EQ(is_running(v), !c.stopped) << c.name;
  }
}

TEST(Gf1VoiceStepping, PingPongStaysInsideItsLoopForManySteps) {
  // 0.9 truncates to 460/512 and the loop is 3584 units long, so a bound comes up about every 7.8
  // steps, with differing overshoots.
  Voice v = moving_voice(voice_loop | voice_ping_pong, 100, 107, 100, 0.9);
  for (int i = 0; i < 10000; ++i) {
    advance_position(v);
    ASSERT_GE(v.position, at(100));
    // The end is exclusive here, while a one-shot voice comes to rest exactly on it.
    ASSERT_LT(v.position, at(107));
  }
}

// Returns a full-sized, otherwise silent card memory. The values must fit between the address and
// memory_bytes, since nothing checks the index.
std::vector<std::uint8_t> memory_with(std::uint32_t address, std::vector<std::int8_t> values) {
  std::vector<std::uint8_t> memory(memory_bytes, 0);
  for (std::size_t i = 0; i < values.size(); ++i) memory[address + i] = static_cast<std::uint8_t>(values[i]);
  return memory;
}

TEST(Gf1Interpolation, BlendsNeighboursAndTakesTheLoopStartOrSilenceAfterTheEnd) {
  // Samples at 100..103 are 10, 20, 30, 40 (times 256 as the voice reads them, and times 2 for
  // the interpolation's fraction bit); the end is 103.
  const auto memory = memory_with(100, {10, 20, 30, 40});
  struct Case {
    const char* name;
    std::uint8_t mode;
    double position;
    std::int32_t expected;
  };
  // At 102.5 the next address is the end, so the 40 stored there must not be used: 30 blends with
  // the loop start's 10 to give 20, or with silence to give 15. Reading the 40 would give 35. In
  // the last case the difference of 2560, doubled and divided by 512, adds 10.
  const Case cases[] = {
      {"on a sample", voice_loop, 100.0, 2 * 10 * 256},
      {"a quarter of the way", voice_loop, 100.25, 2 * (10 * 256 + 640)},
      {"half way", 0, 101.5, 2 * 25 * 256},
      {"before the end, looped: towards the loop start", voice_loop, 102.5, 2 * 20 * 256},
      {"before the end, one-shot: towards silence", 0, 102.5, 2 * 15 * 256},
      {"one 512th of the way: exact, with the extra bit", 0, 100.0 + 1.0 / 512, 2 * 10 * 256 + 10},
  };
  for (const Case& c : cases) {
    const Voice v = moving_voice(c.mode, 100, 103, c.position, 1);
    EXPECT_EQ(interpolated_sample(v, memory.data()), c.expected) << c.name;
  }
}

TEST(Gf1Interpolation, SixteenBitVoicesReadWordsInsideTheirBank) {
  std::vector<std::uint8_t> memory(memory_bytes, 0);
  // Word address 0x40010 lies in bank 1 (256 KB) at word 0x10: byte 0x40020.
  memory[0x40020] = 0x34;
  memory[0x40021] = 0x92;  // -28108
  // The low byte comes first. Doubling the whole address, bank bits included, would reach 0x80020,
  // where memory holds zero.
  EXPECT_EQ(sample_at(memory.data(), voice_16bit, 0x40010), static_cast<std::int16_t>(0x9234));
  // An 8-bit voice takes the same number as a plain byte address, and its sample is scaled by 256
  // to the 16-bit range.
  EXPECT_EQ(sample_at(memory.data(), 0, 0x40020), 0x34 * 256);
}

Voice ramping_voice(std::uint16_t volume, std::uint8_t low, std::uint8_t high, std::uint8_t rate, std::uint8_t control) {
  Voice v;
  v.volume = volume;
  v.ramp_start = low;
  v.ramp_end = high;
  v.ramp_rate = rate;
  // Written last, because this call compares the volume with the bounds and may stop the ramp at
  // once.
  write_ramp_control(v, control);
  return v;
}

int updates_until_ramp_ends(Voice& v) {
  int updates = 0;
  // The cap turns a ramp that never ends into a failed count instead of a hang. It is far above
  // the longest case, 256 * 512 = 131072 updates.
  while (is_ramping(v) && updates < 1'000'000) {
    advance_ramp(v);
    ++updates;
  }
  return updates;
}

TEST(Gf1Ramps, StepsByTheRateByteEveryOneEightSixtyFourOr512Updates) {
  struct Case {
    std::uint8_t rate;
    std::uint16_t from;
    std::uint8_t low, high;
    std::uint8_t control;
    int updates;
    std::uint16_t final_volume;
  };
  // The low 6 bits of the rate are the step, and the top 2 choose an interval of 1, 8, 64 or 512
  // updates. A bound byte is the top half of the volume register, so 0x10 to 0x20 spans 256 units;
  // rate 0x41 takes one unit per 8 updates, or 2048 in all.
  const Case cases[] = {
      {0x3F, 0x0400, 0x04, 0xFC, 0x00, 63, 0xFC00},   // 0xF80 units at 63 a step: 63 steps
      {0x3F, 0xFC00, 0x04, 0xFC, 0x40, 63, 0x0400},
      {0x01, 0x1000, 0x10, 0x20, 0x00, 256, 0x2000},  // one unit (16 in the register) a step
      {0x41, 0x1000, 0x10, 0x20, 0x00, 256 * 8, 0x2000},
      {0x81, 0x1000, 0x10, 0x20, 0x00, 256 * 64, 0x2000},
      {0xC1, 0x1000, 0x10, 0x20, 0x00, 256 * 512, 0x2000},
      {0x10, 0x7000, 0x10, 0xE0, 0x00, 112, 0xE000},
      {0x3F, 0x7000, 0x10, 0xE0, 0x40, 25, 0x1000},   // 0x600 units down: 24.4 steps, the last one short
  };
  for (const Case& c : cases) {
    Voice v = ramping_voice(c.from, c.low, c.high, c.rate, c.control);
    // A ramp that had stopped when its control was written would make the count below 0.
    ASSERT_TRUE(is_ramping(v));
    EXPECT_EQ(updates_until_ramp_ends(v), c.updates) << std::hex << int{c.rate} << " from " << c.from;
    EXPECT_EQ(v.volume, c.final_volume) << std::hex << int{c.rate} << " from " << c.from;
    EXPECT_TRUE(v.ramp_control & ramp_stopped);
  }
}

TEST(Gf1Ramps, ARampAlreadyBeyondItsBoundFinishesAtOnceAndLeavesTheVolume) {
  struct Case {
    const char* name;
    std::uint16_t volume;
    std::uint8_t control;
  };
  const Case cases[] = {
      {"fast ramp down of a silent voice", 0x0000, 0x40},
      {"ramp down from the lower bound itself", 0x0400, 0x40},
      {"ramp up from above the upper bound", 0xFFF0, 0x00},
  };
  for (const Case& c : cases) {
    // No advance_ramp follows, so write_ramp_control alone must notice the bound. Equality counts
    // as reached, and the volume is not pulled to the bound: 0x0000 stays below 0x0400.
    const Voice v = ramping_voice(c.volume, 0x04, 0xFC, 0x3F, c.control);
    EXPECT_FALSE(is_ramping(v)) << c.name;
    EXPECT_TRUE(v.ramp_control & ramp_stopped) << c.name;
    EXPECT_EQ(v.volume, c.volume) << c.name;
  }
}

TEST(Gf1Ramps, LoopingRampsRestartOrTurnAtTheirBounds) {
  Voice looping = ramping_voice(0x2000, 0x20, 0x30, 0x3F, ramp_loop);
  // The span is 256 units at 63 a step. Four steps reach 0x2FC0 and the fifth would pass 0x3000,
  // so it meets the bound. The overshoot is dropped, unlike that of a looping position.
  for (int i = 0; i < 5; ++i) advance_ramp(looping);
  EXPECT_EQ(looping.volume, 0x2000);  // reached 0x3000 and began again at the lower bound
  EXPECT_TRUE(is_ramping(looping));

  Voice bouncing = ramping_voice(0x2000, 0x20, 0x30, 0x3F, ramp_loop | ramp_bounce);
  for (int i = 0; i < 5; ++i) advance_ramp(bouncing);
  // A bounce holds the bound for this update and flips the direction; the next step down gives
  // 0x2C10.
  EXPECT_EQ(bouncing.volume, 0x3000);
  EXPECT_TRUE(bouncing.ramp_control & ramp_down);
  advance_ramp(bouncing);
  EXPECT_EQ(bouncing.volume, 0x3000 - (0x3F << 4));
}

}  // namespace
}  // namespace platform::gf1
