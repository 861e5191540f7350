// Fitting a song's samples to the card's memory: what gives way, in which order, and that the
// writer can then always lay the samples out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "music/mxm_check.h"
#include "music/mxm_writer.h"
#include "music/sample_fit.h"
#include "music_test_support.h"

namespace {

using namespace music;

// Values -125..125 (for 16-bit samples in the high byte, so that as 8-bit they come back).
MxmSampleData sample_of(std::size_t values, bool sixteen_bit, std::int16_t pitch_offset = 0) {
  MxmSampleData sample;
  sample.sixteen_bit = sixteen_bit;
  sample.values.resize(values);
  // The subtraction is unsigned and wraps below zero; the cast to int brings the negative back
  // before scaling, so i = 1 gives 37 - 125 = -88, or -22528 as 16-bit. The largest, 125 * 256 =
  // 32000, still fits in 16 bits.
  for (std::size_t i = 0; i < values; ++i)
    sample.values[i] = static_cast<std::int16_t>(static_cast<int>((i * 37) % 251 - 125) * (sixteen_bit ? 256 : 1));
  sample.pitch_offset = pitch_offset;
  return sample;
}

TEST(SampleFit, WhatGivesWayAndThatTheSongThenFits) {
  struct Case {
    const char* what;
    std::vector<MxmSampleData> samples;
    const char* note;  // nullptr: nothing changes
    std::function<void(const std::vector<MxmSampleData>&)> check;
  };
  const Case cases[] = {
      {"samples that fit", {sample_of(1000, false), sample_of(1000, true)}, nullptr,
       [](const auto& s) {
         EXPECT_TRUE(s[1].sixteen_bit);
         EXPECT_EQ(s[0].values.size(), 1000u);
       }},
      {"16-bit samples that fit only in separate banks", {sample_of(100000, true), sample_of(100000, true)}, nullptr,
       [](const auto& s) { EXPECT_TRUE(s[0].sixteen_bit && s[1].sixteen_bit); }},
      {"a 16-bit sample longer than a bank", {sample_of(150000, true)}, "longer than a 256 KB bank",
       [](const auto& s) {
         // 150000 values take 300000 bytes as 16-bit, more than a bank's 262144, but 150000 as
         // 8-bit, so narrowing is enough and no value is dropped.
         EXPECT_FALSE(s[0].sixteen_bit);
         EXPECT_EQ(s[0].values.size(), 150000u);
         EXPECT_EQ(s[0].values[1], 37 - 125) << "the high byte";
       }},
      {"1.2 MB of 16-bit samples, a bank each",
       {sample_of(120000, true), sample_of(120000, true), sample_of(120000, true), sample_of(120000, true),
        sample_of(120000, true)},
       "stored as 8-bit to fit the card's 1 MB",
       [](const auto& s) {
         // Each sample takes 240000 bytes, so a bank holds one and four banks leave the fifth
         // without a place. Two narrowed to 120000 bytes share a bank, and the other three keep 16
         // bits in a bank each.
         int still_wide = 0;
         for (const MxmSampleData& x : s) still_wide += x.sixteen_bit;
         EXPECT_EQ(still_wide, 3);
         for (const MxmSampleData& x : s) EXPECT_EQ(x.values.size(), 120000u);
       }},
      {"1.1 MB of 8-bit samples", {sample_of(64, false), sample_of(1100000, false)}, "instrument 1 sample 2 at 1/2",
       [](const auto& s) {
         EXPECT_EQ(s[0].values.size(), 64u);
         EXPECT_EQ(s[1].values.size(), 550000u);
         // 12 semitones of 256 units. The next case starts at -31000, where a further -3072 would
         // give -34072, below the 16-bit minimum of -32768, so it has to lose its end instead.
         EXPECT_EQ(s[1].pitch_offset, -3072) << "an octave lower";
       }},
      {"a sample that cannot go an octave lower", {sample_of(1100000, false, -31000)}, "cut short",
       [](const auto& s) { EXPECT_LE(s[0].values.size(), 1u << 20); }},
  };
  for (const Case& c : cases) {
    MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
    // Notes count from 1: "instrument 1 sample 2" is instruments[0].samples[1].
    song.instruments[0].samples = c.samples;
    // Changes the song in place, so the checks and the writer below both see the fitted samples.
    const std::vector<std::string> notes = fit_samples_to_card(song);
    if (c.note == nullptr) {
      EXPECT_TRUE(notes.empty()) << c.what << ": " << (notes.empty() ? "" : notes[0]);
    } else {
      // Must stop the test here, since the next line reads notes[0].
      ASSERT_EQ(notes.size(), 1u) << c.what;
      EXPECT_NE(notes[0].find(c.note), std::string::npos) << c.what << ": " << notes[0];
    }
    c.check(song.instruments[0].samples);
    const MxmWriteResult written = write_mxm(song);
    ASSERT_EQ(written.error, "") << c.what;
    EXPECT_EQ(find_module_fault(written.bytes.data(), static_cast<std::uint32_t>(written.bytes.size())), nullptr) << c.what;
  }
}

// Halving keeps the sound: each value is the mean of two, and a loop keeps its place in time.
TEST(SampleFit, AHalvedSampleIsTheMeanOfEachPairWithItsLoopHalved) {
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(1));
  // Over the card's 1048576 bytes even as 8-bit, and odd, so the last value has no partner.
  MxmSampleData big = sample_of(1100001, false);
  big.values[0] = 10;
  big.values[1] = 21;
  big.values[1100000] = -7;
  big.loop = MxmLoop::forward;
  big.loop_start = 1000;
  big.loop_length = 1099001;  // to the end
  song.instruments[0].samples = {big};
  fit_samples_to_card(song);
  const MxmSampleData& halved = song.instruments[0].samples[0];
  ASSERT_EQ(halved.values.size(), 550001u);
  // (10 + 21) / 2 is 15.5, and the half is dropped.
  EXPECT_EQ(halved.values[0], 15);
  EXPECT_EQ(halved.values.back(), -7) << "an odd last value stands alone";
  EXPECT_EQ(halved.loop_start, 500u);
  // The end is checked rather than the length: halving 1099001 by itself gives 549500 and an end
  // of 550000, which would leave the last value outside the loop.
  EXPECT_EQ(halved.loop_start + halved.loop_length, 550001u);
}

}  // namespace
