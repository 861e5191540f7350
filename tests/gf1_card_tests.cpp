// The card through its ports, as a driver sees it: memory upload, the register file, machine
// time, and the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <cstdint>
#include <vector>

#include "platform/gf1/card.h"

namespace platform::gf1 {
namespace {

constexpr MachineTime second = pit_clock_hz;

// Writes the card's registers the way the music driver does, at a machine time that the test
// moves on by hand.
struct Driver {
  Card card;
  MachineTime t = 0;

  explicit Driver(CardOptions options = {}) : card(options) {}

  void select(int voice) { card.write8(port_voice_select, static_cast<std::uint8_t>(voice), t); }
  void set8(std::uint8_t number, std::uint8_t value) {
    card.write8(port_register_select, number, t);
    card.write8(port_data_high, value, t);
  }
  void set16(std::uint8_t number, std::uint16_t value) {
    card.write8(port_register_select, number, t);
    card.write16(port_data_low, value, t);
  }
  std::uint8_t get8(std::uint8_t number) {
    card.write8(port_register_select, number, t);
    return card.read8(port_data_high, t);
  }
  std::uint16_t get16(std::uint8_t number) {
    card.write8(port_register_select, number, t);
    return card.read16(port_data_low, t);
  }
  void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
      set8(reg::memory_address_high, static_cast<std::uint8_t>((address + i) >> 16));
      set16(reg::memory_address_low, static_cast<std::uint16_t>(address + i));
      card.write8(port_memory_data, bytes[i], t);
    }
  }
  std::uint8_t peek(std::uint32_t address) {
    set8(reg::memory_address_high, static_cast<std::uint8_t>(address >> 16));
    set16(reg::memory_address_low, static_cast<std::uint16_t>(address));
    return card.read8(port_memory_data, t);
  }
  // The driver's reset for n voices, ending with the output on.
  void reset(int voices) {
    set8(reg::reset, 0);
    set8(reg::reset, 1);
    set8(reg::active_voices, static_cast<std::uint8_t>((voices - 1) | 0xC0));
    for (int v = 0; v < voice_count; ++v) {
      select(v);
      set16(reg::volume, 0);
      set8(reg::voice_control, 3);
      set8(reg::ramp_control, 3);
      set8(reg::ramp_rate, 0x3F);
    }
    set8(reg::reset, 7);
    select(0);
    card.write8(port_mix_control, 8, t);
  }
  void set_address(std::uint8_t high_register, std::uint32_t address) {
    set16(high_register, address_high(address));
    set16(static_cast<std::uint8_t>(high_register + 1), address_low(address));
  }
  // Starts the selected voice on the sample at [start, end) with the loop from loop_start.
  void play(std::uint32_t start, std::uint32_t loop_start, std::uint32_t end, std::uint8_t mode,
            std::uint16_t frequency, std::uint16_t volume) {
    set_address(reg::loop_start_high, loop_start);
    set_address(reg::end_high, end);
    set_address(reg::position_high, start);
    set16(reg::frequency, frequency);
    set16(reg::volume, volume);
    set8(reg::voice_control, mode);
  }
  std::vector<std::int16_t> output_until(MachineTime until) {
    t = until;
    card.advance_to(t);
    std::vector<std::int16_t> pcm;
    card.take_output(pcm);
    return pcm;
  }
};

TEST(Gf1CardMemory, BytesWrittenThroughTheDataPortReadBackAndSurviveAReset) {
  Driver d;
  const std::uint32_t addresses[] = {0x00000, 0x0FFFF, 0x10000, 0x5ABCD, 0xFFFFF};
  for (const std::uint32_t a : addresses) d.poke(a, {static_cast<std::uint8_t>(a * 7 + 1)});
  d.reset(14);
  for (const std::uint32_t a : addresses) EXPECT_EQ(d.peek(a), static_cast<std::uint8_t>(a * 7 + 1)) << std::hex << a;
}

TEST(Gf1CardRegisters, AddressesSplitOverTheHighAndLowRegisters) {
  struct Case {
    std::uint32_t address;
    std::uint16_t high;
    std::uint16_t low;
  };
  const Case cases[] = {
      {0x00000, 0x0000, 0x0000}, {0x00001, 0x0000, 0x0200}, {0x0007F, 0x0000, 0xFE00},
      {0x00080, 0x0001, 0x0000}, {0x12345, 0x0246, 0x8A00}, {0xFFFFF, 0x1FFF, 0xFE00},
      {0x1ABCDE, 0x1579, 0xBC00},  // bit 20 and up are not the card's
  };
  Driver d;
  d.select(5);
  for (const Case& c : cases) {
    EXPECT_EQ(address_high(c.address), c.high) << std::hex << c.address;
    EXPECT_EQ(address_low(c.address), c.low) << std::hex << c.address;
    d.set_address(reg::loop_start_high, c.address);
    d.set_address(reg::end_high, c.address);
    d.set_address(reg::position_high, c.address);
    EXPECT_EQ(d.card.voice(5).loop_start, (c.address & address_mask) << 9);
    EXPECT_EQ(d.card.voice(5).end, (c.address & address_mask) << 9);
    EXPECT_EQ(d.card.voice(5).position, (c.address & address_mask) << 9);
    for (const std::uint8_t r : {reg::loop_start_high, reg::end_high, reg::position_high}) {
      EXPECT_EQ(d.get16(reg::read | r), c.high);
      EXPECT_EQ(d.get16(static_cast<std::uint8_t>(reg::read | (r + 1))), c.low);
    }
  }
  // The position keeps all 9 fraction bits.
  d.set16(reg::position_low, 0x8BFF);
  EXPECT_EQ(d.get16(reg::read | reg::position_low), 0x8BFF);
}

TEST(Gf1CardRegisters, VoiceRegistersReadBackAtTheirNumberPlus0x80) {
  struct Case {
    std::uint8_t number;
    std::uint16_t value;
    bool wide;
    std::uint16_t reads;
  };
  const Case cases[] = {
      {reg::frequency, 0x1234, true, 0x1234},  {reg::volume, 0xABCD, true, 0xABCD},
      {reg::ramp_rate, 0x3F, false, 0x3F},     {reg::ramp_start, 0x04, false, 0x04},
      {reg::ramp_end, 0xFC, false, 0xFC},      {reg::pan, 0x09, false, 0x09},
      {reg::pan, 0x1F, false, 0x0F},           {reg::voice_control, 0x0B, false, 0x0B},
      {reg::ramp_control, 0x03, false, 0x03},
  };
  Driver d;
  d.reset(14);
  for (const Case& c : cases) {
    d.select(c.number + 1);
    const std::uint16_t beside = d.get16(static_cast<std::uint8_t>(reg::read | c.number));
    d.select(c.number);  // a different voice for each, so a write to the wrong voice shows
    if (c.wide) {
      d.set16(c.number, c.value);
      EXPECT_EQ(d.get16(static_cast<std::uint8_t>(reg::read | c.number)), c.reads) << int{c.number};
    } else {
      d.set8(c.number, static_cast<std::uint8_t>(c.value));
      EXPECT_EQ(d.get8(static_cast<std::uint8_t>(reg::read | c.number)), c.reads) << int{c.number};
    }
    d.select(c.number + 1);
    EXPECT_EQ(d.get16(static_cast<std::uint8_t>(reg::read | c.number)), beside) << "voice beside " << int{c.number};
  }
  EXPECT_EQ(d.card.read8(0x106, d.t), 0xFF);  // not a port of the card
}

// Plays voice 0 at a step of one sample per card sample through a long loop, and counts the
// card samples of one second by how far it got.
TEST(Gf1CardTiming, MixingRateIs617400OverTheActiveVoices) {
  struct Case {
    int asked;
    int active;
  };
  const Case cases[] = {{14, 14}, {16, 16}, {20, 20}, {32, 32}, {8, 14}};
  for (const Case& c : cases) {
    Driver d;
    d.reset(c.asked);
    EXPECT_EQ(d.get8(reg::read | reg::active_voices), (c.active - 1) | 0xC0);
    d.play(0, 0, 0xF0000, voice_loop, 1024, 0);
    d.output_until(second);
    const std::uint32_t samples = d.card.voice(0).position >> 9;
    EXPECT_NEAR(samples, 617400.0 / c.active, 1.0) << c.asked;
  }
}

TEST(Gf1CardTiming, FrequencyValue194PlaysAbout8363SamplesASecondAt14Voices) {
  struct Case {
    int voices;
    std::uint16_t frequency;  // the driver's value scales with the voice count
  };
  const Case cases[] = {{14, 194}, {20, 276}, {32, 442}};
  for (const Case& c : cases) {
    Driver d;
    d.reset(c.voices);
    d.play(0, 0, 0xF0000, voice_loop, c.frequency, 0);
    d.output_until(second);
    const double played = d.card.voice(0).position / 512.0;
    EXPECT_NEAR(played, (c.frequency >> 1) / 512.0 * mixing_clock / c.voices, 1.0) << c.voices;
    EXPECT_NEAR(played / 8363.0, 1.0, 0.006) << c.voices;  // the driver's value is rounded down to even
  }
}

TEST(Gf1CardRamps, TheFastRampDownOfASilentVoiceHasFinishedWhenTheDriverLooks) {
  Driver d;
  d.reset(14);
  d.t = 1000;
  d.select(3);
  d.set8(reg::ramp_start, 0x04);
  d.set8(reg::ramp_end, 0xFC);
  d.set8(reg::ramp_control, 0x40);
  EXPECT_EQ(d.get8(reg::read | reg::ramp_control) & ramp_stopped, ramp_stopped);  // same machine time
  EXPECT_EQ(d.get16(reg::read | reg::volume), 0);
}

TEST(Gf1CardRamps, AFastRampDownOfALoudVoiceTakesSixtyThreeCardSamples) {
  Driver d;
  d.reset(14);
  d.t = 1000;
  d.select(3);
  d.set16(reg::volume, 0xFC00);
  d.set8(reg::ramp_start, 0x04);
  d.set8(reg::ramp_end, 0xFC);
  d.set8(reg::ramp_control, 0x40);
  // Card samples come every 27.06 clocks; the first after the write is at 1001.08.
  d.t = 1000 + 1674;  // 62 card samples on
  EXPECT_EQ(d.get8(reg::read | reg::ramp_control) & ramp_stopped, 0);
  EXPECT_EQ(d.get16(reg::read | reg::volume), 0xFC00 - 62 * 0x3F0);
  d.t = 1000 + 1705;  // 63

  EXPECT_EQ(d.get8(reg::read | reg::ramp_control) & ramp_stopped, ramp_stopped);
  EXPECT_EQ(d.get16(reg::read | reg::volume), 0x0400);
}

TEST(Gf1CardVoices, AOneShotVoiceReadsStoppedAtItsEnd) {
  Driver d;
  d.reset(14);
  d.play(1000, 1000, 1100, 0, 1024, 0);
  d.output_until(50 * 28);
  EXPECT_EQ(d.get8(reg::read | reg::voice_control) & voice_stopped, 0);
  d.output_until(150 * 28);
  EXPECT_EQ(d.get8(reg::read | reg::voice_control) & voice_stopped, voice_stopped);
  EXPECT_EQ(d.get16(reg::read | reg::position_high), address_high(1100));
  EXPECT_EQ(d.get16(reg::read | reg::position_low), address_low(1100));
}

TEST(Gf1CardVoices, TheDriversNoteSequenceStartsTheNoteAndRampsItToItsVolume) {
  Driver d;
  d.reset(14);
  std::vector<std::uint8_t> wave(2000);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<std::uint8_t>(i % 40 < 20 ? 100 : -100);
  d.poke(0, wave);
  d.t = second / 10;
  d.select(0);
  // Stop the voice and ramp it down fast; the voice is silent, so the wait ends at once.
  d.set8(reg::voice_control, 3);
  d.set8(reg::voice_control, 3);
  d.set8(reg::ramp_start, 0x04);
  d.set8(reg::ramp_end, 0xFC);
  d.set8(reg::ramp_control, 0x40);
  d.set8(reg::ramp_control, 0x40);
  ASSERT_EQ(d.get8(reg::read | reg::ramp_control) & ramp_stopped, ramp_stopped);
  // New sample, start position, start, pan, frequency, then a ramp from 0 up to 0xE000.
  d.set_address(reg::loop_start_high, 0);
  d.set_address(reg::end_high, 1999);
  d.set_address(reg::position_high, 0);
  d.set8(reg::voice_control, 0);
  d.set8(reg::pan, 8);
  d.set16(reg::frequency, 194);
  d.set8(reg::ramp_start, 0x10);
  d.set8(reg::ramp_end, 0xE0);
  d.set8(reg::ramp_control, 0x00);
  const auto pcm = d.output_until(d.t + second / 50);
  EXPECT_EQ(d.get16(reg::read | reg::volume), 0xE000);
  EXPECT_EQ(d.get8(reg::read | reg::voice_control) & voice_stopped, 0);
  std::int16_t loudest = 0;
  for (const std::int16_t s : pcm) loudest = std::max<std::int16_t>(loudest, s);
  EXPECT_GT(loudest, 3000);
  // 2000 samples at 8355 a second: stopped at its end a quarter of a second on.
  d.output_until(d.t + second / 4);
  EXPECT_EQ(d.get8(reg::read | reg::voice_control) & voice_stopped, voice_stopped);
}

// A voice sounding a constant, full-scale and hard left.
void play_constant(Driver& d) {
  d.poke(0x100, std::vector<std::uint8_t>(64, 0x40));
  d.select(0);
  d.set8(reg::pan, 0);
  d.play(0x100, 0x100, 0x120, voice_loop, 1024, 0xF000);
}

TEST(Gf1CardOutput, SoundsOnlyWhileRunningWithTheConverterAndLineOutOn) {
  struct Case {
    std::uint8_t reset;
    std::uint8_t mix_control;
    bool audible;
  };
  const Case cases[] = {{7, 8, true}, {7, 9, true}, {3, 8, true}, {1, 8, false}, {7, 0x0B, false}, {0, 8, false}};
  for (const Case& c : cases) {
    Driver d;
    d.reset(14);
    play_constant(d);
    d.set8(reg::reset, c.reset);
    d.card.write8(port_mix_control, c.mix_control, d.t);
    const auto pcm = d.output_until(second / 100);
    ASSERT_FALSE(pcm.empty());
    EXPECT_EQ(pcm[pcm.size() - 2] != 0, c.audible) << int{c.reset} << " " << int{c.mix_control};
    EXPECT_EQ(pcm.back(), 0);  // hard left
  }
}

// A gain scales the voices' sum before it is rounded and clamped: half the gain, half the
// output; a sum too loud for 16 bits at the card's own level fits once turned down.
TEST(Gf1CardOutput, AGainScalesTheSumBeforeItIsClamped) {
  auto steady_left = [](std::uint32_t gain, int voices) {
    CardOptions options;
    options.gain = gain;
    Driver d(options);
    d.reset(14);
    d.poke(0x100, std::vector<std::uint8_t>(64, 0x7F));
    for (int v = 0; v < voices; ++v) {
      d.select(v);
      d.set8(reg::pan, 0);
      d.play(0x100, 0x100, 0x120, voice_loop, 1024, 0xFFF0);
    }
    const auto pcm = d.output_until(second / 100);
    return static_cast<int>(pcm[pcm.size() - 2]);
  };
  const int own = steady_left(unity_gain, 1);
  ASSERT_GT(own, 1000);
  EXPECT_NEAR(steady_left(unity_gain / 2, 1), own / 2, 1);
  EXPECT_NEAR(steady_left(unity_gain / 4, 1), own / 4, 1);
  EXPECT_EQ(steady_left(unity_gain, 14), 32767) << "fourteen loud voices clip";
  EXPECT_NEAR(steady_left(unity_gain / 16, 14), 14 * own / 16, 2);
  EXPECT_THROW(Card(CardOptions{44100, MixPath::fast, highest_gain + 1}), std::invalid_argument);
}

TEST(Gf1CardOutput, AResetSilencesEveryVoice) {
  Driver d;
  d.reset(14);
  play_constant(d);
  d.output_until(second / 100);
  d.reset(14);
  for (const std::int16_t s : d.output_until(second / 50)) ASSERT_EQ(s, 0);
  EXPECT_FALSE(is_running(d.card.voice(0)));
}

TEST(Gf1CardOutput, AWriteTakesEffectAtTheCardSampleOfItsMachineTime) {
  // Card sample k falls at 1193181 * 14 * k / 617400 clocks; the write lands on the first at
  // or after its time.
  for (const MachineTime when : {MachineTime{20000}, MachineTime{20001}, MachineTime{27056}}) {
    Driver d;
    d.reset(14);
    play_constant(d);
    d.set16(reg::volume, 0);
    auto pcm = d.output_until(when);
    d.set16(reg::volume, 0xF000);
    const auto more = d.output_until(when + 1000);
    pcm.insert(pcm.end(), more.begin(), more.end());
    std::size_t first = 0;
    while (first < pcm.size() / 2 && pcm[2 * first] == 0) ++first;
    const std::uint64_t expected = (when * mixing_clock + std::uint64_t{pit_clock_hz} * 14 - 1) / (std::uint64_t{pit_clock_hz} * 14);
    EXPECT_EQ(first, expected) << when;
  }
}

TEST(Gf1CardOutput, OutputKeepsPaceWithMachineTime) {
  struct Case {
    int voices;
    std::uint32_t rate;
  };
  const Case cases[] = {{14, 44100}, {32, 44100}, {20, 48000}, {14, 22050}};
  for (const Case& c : cases) {
    Driver d(CardOptions{c.rate, MixPath::fast});
    d.reset(c.voices);
    std::size_t frames = 0;
    for (int tick = 1; tick <= 50; ++tick) frames += d.output_until(second * tick / 10).size() / 2;
    // Five seconds, less what the filter still waits for.
    EXPECT_LE(frames, 5u * c.rate) << c.voices << " " << c.rate;
    EXPECT_GE(frames, 5u * c.rate - 100) << c.voices << " " << c.rate;
  }
}

TEST(Gf1CardOutput, OfOutputNobodyTakesOnlyTheLastSecondsAreKept) {
  Driver d;
  d.reset(14);
  play_constant(d);
  for (int s = 1; s <= 25; ++s) d.card.advance_to(second * s);
  std::vector<std::int16_t> pcm;
  const std::size_t frames = d.card.take_output(pcm);
  EXPECT_LE(frames, 11u * 44100);
  EXPECT_GE(frames, 10u * 44100);
  EXPECT_NE(pcm.end()[-2], 0);  // the latest sound is the one kept
}

// A few voices with loops and ramps, written at odd times, as a music driver would.
std::vector<std::int16_t> render_program(CardOptions options, int voices) {
  Driver d(options);
  d.reset(voices);
  std::vector<std::uint8_t> wave(4096);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
  d.poke(0, wave);
  std::vector<std::int16_t> pcm;
  for (int tick = 0; tick < 40; ++tick) {
    for (int v = 0; v < 6; ++v) {
      d.select(v);
      if ((tick + v) % 7 == 0) {
        static constexpr std::uint8_t modes[] = {0, voice_loop, voice_loop | voice_ping_pong};
        d.play(static_cast<std::uint32_t>(v * 300), static_cast<std::uint32_t>(v * 300 + 100),
               static_cast<std::uint32_t>(v * 300 + 900), modes[v % 3], static_cast<std::uint16_t>(300 + 97 * v), 0xE000);
        d.set8(reg::pan, static_cast<std::uint8_t>(v * 3));
      }
      d.set8(reg::ramp_start, 0xC0);
      d.set8(reg::ramp_end, static_cast<std::uint8_t>(0xE0 + 3 * v));
      d.set8(reg::ramp_rate, static_cast<std::uint8_t>(0x3F - tick));
      d.set8(reg::ramp_control, (tick & 1) ? 0x40 : 0x00);
    }
    const auto more = d.output_until(d.t + 23861 + static_cast<MachineTime>(tick * 31));
    pcm.insert(pcm.end(), more.begin(), more.end());
  }
  return pcm;
}

TEST(Gf1CardOutput, TheSameProgramGivesTheSameBytesOnEveryRunAndBothMixers) {
  for (const int voices : {14, 32}) {
    const auto fast = render_program(CardOptions{44100, MixPath::fast}, voices);
    const auto again = render_program(CardOptions{44100, MixPath::fast}, voices);
    const auto plain = render_program(CardOptions{44100, MixPath::plain}, voices);
    ASSERT_GT(fast.size(), 40000u);
    EXPECT_EQ(fast, again) << voices;
    EXPECT_EQ(fast, plain) << voices;
    std::size_t loud = 0;
    for (const std::int16_t s : fast) loud += s > 1000 || s < -1000;
    EXPECT_GT(loud, fast.size() / 10) << voices;  // the program is not silence
  }
}

}  // namespace
}  // namespace platform::gf1
