// From the card's rate to the output rate: tones keep their level, images and aliases stay far
// below them, constants pass exactly, and the filter's own arithmetic is right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gf1/avx2.h"
#include "platform/gf1/frame_filter.h"
#include "platform/gf1/lowpass.h"
#include "platform/gf1/resampler.h"

namespace platform::gf1 {
namespace {

constexpr double pi = 3.14159265358979323846;

// A stereo tone (the same on both sides) at the card's rate of 617400 / voices.
std::vector<std::int16_t> tone(double frequency, double rate, double amplitude, std::size_t frames) {
  std::vector<std::int16_t> pcm(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * pi * frequency * i / rate)));
  }
  return pcm;
}

std::vector<std::int16_t> resample(const std::vector<std::int16_t>& input, int voices, std::uint32_t output_rate) {
  Resampler r(output_rate);
  r.set_input_rate(617400, static_cast<std::uint32_t>(voices));
  r.push(input.data(), input.size() / 2);
  std::vector<std::int16_t> out;
  r.pull(out);
  return out;
}

struct ToneFit {
  double amplitude;       // of the fitted tone
  double residual_ratio;  // energy of everything else over the tone's, in dB
};

// Fits a tone of the given frequency to the left channel (away from the start) by least squares
// and measures what is left.
ToneFit fit_tone(const std::vector<std::int16_t>& pcm, double frequency, double rate) {
  const std::size_t skip = 1000;
  const std::size_t frames = pcm.size() / 2;
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (std::size_t i = skip; i < frames; ++i) {
    const double s = std::sin(2 * pi * frequency * i / rate), c = std::cos(2 * pi * frequency * i / rate);
    const double y = pcm[2 * i];
    ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double tone_energy = 0, rest = 0;
  for (std::size_t i = skip; i < frames; ++i) {
    const double fitted = a * std::sin(2 * pi * frequency * i / rate) + b * std::cos(2 * pi * frequency * i / rate);
    tone_energy += fitted * fitted;
    rest += (pcm[2 * i] - fitted) * (pcm[2 * i] - fitted);
  }
  return {std::sqrt(a * a + b * b), 10 * std::log10(rest / tone_energy)};
}

TEST(Gf1Resampler, EqualRatesPassSamplesThroughUntouched) {
  const auto input = tone(5000, 44100, 20000, 5000);
  EXPECT_EQ(resample(input, 14, 44100), input);
}

TEST(Gf1Resampler, TonesKeepTheirLevelAndTheirImagesStayFarBelowThem) {
  struct Case {
    int voices;
    std::uint32_t output_rate;
    double frequency;
    double most_loss_db;  // the pass band is flat to about a third of the card's rate
  };
  const Case cases[] = {
      {32, 44100, 1000, 0.05}, {32, 44100, 5000, 0.1}, {32, 44100, 7000, 0.3},  {32, 44100, 9000, 40.0},
      {18, 44100, 11000, 0.2}, {24, 48000, 6000, 0.1}, {14, 22050, 7000, 0.1}, {14, 32000, 10000, 0.5},
  };
  for (const Case& c : cases) {
    const double card_rate = 617400.0 / c.voices;
    const auto out = resample(tone(c.frequency, card_rate, 16000, 40000), c.voices, c.output_rate);
    const ToneFit fit = fit_tone(out, c.frequency, c.output_rate);
    const double loss_db = 20 * std::log10(16000 / fit.amplitude);
    EXPECT_LT(loss_db, c.most_loss_db) << c.voices << " voices, " << c.frequency << " Hz";
    EXPECT_GT(loss_db, -0.02) << c.voices << " voices, " << c.frequency << " Hz";
    if (c.most_loss_db < 10) {
      EXPECT_LT(fit.residual_ratio, -75) << c.voices << " voices, " << c.frequency << " Hz";
    }
  }
}

TEST(Gf1Resampler, ATooHighToneFadesOutInsteadOfFoldingBackWhenTheOutputIsSlower) {
  // 15 kHz at the card's 44100 has no place at 22050: it must not come back at 7050 Hz.
  const auto out = resample(tone(15000, 44100, 16000, 40000), 14, 22050);
  const ToneFit alias = fit_tone(out, 22050 - 15000, 22050);
  EXPECT_LT(20 * std::log10(alias.amplitude / 16000), -70);
}

TEST(Gf1Resampler, AConstantPassesExactlyAtEveryPhase) {
  for (const auto& [voices, rate] : {std::pair{32, 44100u}, std::pair{29, 44100u}, std::pair{31, 48000u}, std::pair{14, 11025u}}) {
    const std::vector<std::int16_t> input(2 * 20000, -12345);
    const auto out = resample(input, voices, rate);
    ASSERT_GT(out.size(), 2000u);
    for (std::size_t i = 200; i < out.size(); ++i) ASSERT_EQ(out[i], -12345) << voices << " " << rate << " at " << i;
  }
}

TEST(Gf1Resampler, RefusesRatesItCannotFilter) {
  EXPECT_THROW(Resampler(4000), std::invalid_argument);
  EXPECT_THROW(Resampler(1'000'000), std::invalid_argument);
}

TEST(Gf1FrameFilter, TheAvx2FilterGivesThePortableOnesFrames) {
  if (!avx2_available()) GTEST_SKIP() << "this processor has no AVX2";
  // Random rows whose magnitudes sum to just below 2, as the filter's do at most, over random
  // samples and full-scale ones, so that sums round both ways and saturate on both sides; in
  // batches of both parities, since the AVX2 filter takes frames in pairs.
  std::uint32_t state = 99;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::int32_t>(state >> 16);  // 0 .. 65535
  };
  for (const int taps : {16, 32, 64, 176}) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{256}}) {
      std::vector<std::int16_t> rows(count * static_cast<std::size_t>(taps));
      std::vector<FramePlace> places(count);
      for (std::size_t i = 0; i < count; ++i) {
        std::int16_t* row = rows.data() + i * static_cast<std::size_t>(taps);
        std::vector<std::int32_t> raw(static_cast<std::size_t>(taps));
        std::int64_t magnitude = 0;
        for (auto& c : raw) magnitude += std::abs(c = next() - 32768);
        for (int k = 0; k < taps; ++k) row[k] = static_cast<std::int16_t>(raw[static_cast<std::size_t>(k)] * 65535 / magnitude);
        places[i] = {row, static_cast<std::size_t>(next() % 300)};
      }
      for (const bool full_scale : {false, true}) {
        std::vector<std::int16_t> left(300 + static_cast<std::size_t>(taps)), right(left.size());
        for (std::size_t k = 0; k < left.size(); ++k) {
          left[k] = static_cast<std::int16_t>(full_scale ? (next() % 2 ? -32768 : 32767) : next() - 32768);
          right[k] = static_cast<std::int16_t>(full_scale ? -1 - left[k] : next() - 32768);
        }
        std::vector<std::int16_t> portable(2 * count), avx2(2 * count);
        filter_frames_portable(places.data(), count, left.data(), right.data(), taps, portable.data());
        filter_frames_avx2(places.data(), count, left.data(), right.data(), taps, avx2.data());
        EXPECT_EQ(portable, avx2) << taps << " taps, " << count << " frames" << (full_scale ? ", full scale" : "");
      }
    }
  }
  // Halves round up on both sides of zero.
  std::vector<std::int16_t> row(16, 0), left(16, 0), right(16, 0);
  row[3] = 16384;
  left[3] = 1;
  right[3] = -1;
  const FramePlace place{row.data(), 0};
  for (const FrameFilter filter : {filter_frames_portable, filter_frames_avx2}) {
    std::int16_t frame[2];
    filter(&place, 1, left.data(), right.data(), 16, frame);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[1], 0);
  }
}

TEST(Gf1Lowpass, IntegerSineMatchesTheSine) {
  for (std::uint64_t turns = 0; turns < (std::uint64_t{1} << 32); turns += 0x1234567) {
    const double expected = std::sin(2 * pi * static_cast<double>(turns) / 4294967296.0) * (1 << 30);
    EXPECT_NEAR(static_cast<double>(sine_of_turns(static_cast<std::uint32_t>(turns))), expected, 4.0) << turns;
  }
}

TEST(Gf1Lowpass, PrototypeIsOneAtZeroSymmetricAndEndsAtItsHalfWidth) {
  EXPECT_EQ(lowpass_at(0), 1 << 30);
  const std::int64_t unit = std::int64_t{1} << 32;
  for (const std::int64_t d : {unit / 3, unit, 5 * unit / 2, 15 * unit}) EXPECT_EQ(lowpass_at(d), lowpass_at(-d));
  EXPECT_EQ(lowpass_at(lowpass_half_width * unit), 0);
  EXPECT_EQ(lowpass_at(40 * unit), 0);
  // The half-amplitude point is 27/64 of the rate: the first zero of the sinc is at 32/27.
  EXPECT_GT(lowpass_at(unit), 0);
  EXPECT_LT(std::abs(lowpass_at(unit * 32 / 27)), 1 << 12);
}

}  // namespace
}  // namespace platform::gf1
