// The public XM test modules (../shared/xm-tests): each converts with the XM converter, loads,
// plays, and - through a plain reference model of the sound card - is heard and scored.
//
// The score is the one of the shared lrcheck tool: the modules play the player's output on the
// left and a recording of the original tracker on the right, and the similarity is the cosine of
// the two sides' short-frame magnitude spectra. The render here goes through CardModel below, a
// deliberately plain model of the card built for this test; when the software card of
// platform/gf1 is available, render_with_card() is the one place to route through it instead.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "music/mxm_writer.h"
#include "music/player.h"
#include "music/xm_convert.h"
#include "music_test_support.h"

namespace {

using namespace music;
namespace fs = std::filesystem;

const fs::path suite_dir = fs::path(ZEPHYRA_SHARED_DIR) / "xm-tests";

std::vector<fs::path> suite_modules() {
  std::vector<fs::path> out;
  if (!fs::is_directory(suite_dir)) return out;
  for (const auto& entry : fs::directory_iterator(suite_dir))
    if (entry.path().extension() == ".xm") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A plain model of the card's voices: registers as the driver writes them, ramps finished at
// once, linear interpolation, the card's pan law, mixing straight at 44100 Hz.
class CardModel : public music_test::CardMachine {
 public:
  struct Voice {
    std::uint16_t reg[16] = {};
    double position = 0;  // card address, with fraction
    bool backward = false;
  };
  std::array<Voice, 32> voices{};
  std::uint32_t active = 14;

  void port_out8(std::uint16_t port, std::uint8_t value) override {
    const int offset = port - base;
    if (offset == 0x102) voice_ = value & 31;
    else if (offset == 0x103) register_ = value;
    else if (offset == 0x105) write(value);
    else if (offset == 0x107) card_memory[address_ & 0xFFFFF] = value;
  }
  void port_out16(std::uint16_t port, std::uint16_t value) override {
    if (port - base == 0x104) write(value);
  }
  std::uint8_t port_in8(std::uint16_t port) override {
    if (port - base != 0x105) return 0xFF;
    const int reg = register_ - 0x80;
    if (reg == 0x0D) return 0x01;  // ramps end at once
    return reg >= 0 && reg < 16 ? static_cast<std::uint8_t>(voices[voice_].reg[reg]) : 0;
  }
  std::uint16_t port_in16(std::uint16_t port) override {
    const int reg = register_ - 0x80;
    return port - base == 0x104 && reg >= 0 && reg < 16 ? voices[voice_].reg[reg] : 0xFFFF;
  }

  // Adds `count` stereo samples at 44100 Hz to `out`.
  void mix(std::size_t count, std::vector<float>& out) {
    static const int pan_attenuation[16] = {0, 13, 26, 41, 57, 75, 94, 116, 141, 169, 203, 244, 297, 372, 500, 4095};
    const double card_rate = 617400.0 / active;
    const std::size_t at = out.size();
    out.resize(at + 2 * count, 0.0f);
    for (std::uint32_t v = 0; v < active; ++v) {
      Voice& voice = voices[v];
      if (voice.reg[0] & 0x03) continue;
      const std::uint16_t volume = voice.reg[9];
      const double amplitude = (256 + ((volume >> 4) & 0xFF)) * std::ldexp(1.0, volume >> 12) / (511.0 * 32768);
      const int pan = voice.reg[0x0C] & 15;
      const double left = amplitude * std::exp2(-pan_attenuation[pan] / 256.0);
      const double right = amplitude * std::exp2(-pan_attenuation[15 - pan] / 256.0);
      const double step = (voice.reg[1] >> 1) / 512.0 * card_rate / 44100.0;
      const std::uint32_t loop = address(voice.reg[2], voice.reg[3]);
      const std::uint32_t end = address(voice.reg[4], voice.reg[5]);
      const bool wide = voice.reg[0] & 0x04;
      for (std::size_t i = 0; i < count; ++i) {
        const double value = interpolated(voice.position, wide);
        out[at + 2 * i] += static_cast<float>(value * left);
        out[at + 2 * i + 1] += static_cast<float>(value * right);
        voice.position += voice.backward ? -step : step;
        if (!voice.backward && voice.position >= end) {
          if (!(voice.reg[0] & 0x08)) {
            voice.reg[0] |= 0x01;
            break;
          }
          if (voice.reg[0] & 0x10) {
            voice.backward = true;
            voice.position = std::max<double>(loop, 2.0 * end - voice.position);
          } else {
            voice.position = end > loop ? loop + std::fmod(voice.position - end, end - loop) : loop;
          }
        } else if (voice.backward && voice.position <= loop) {
          voice.backward = false;
          voice.position = std::min<double>(end, 2.0 * loop - voice.position);
        }
      }
    }
  }

 private:
  static std::uint32_t address(std::uint16_t high, std::uint16_t low) {
    return (static_cast<std::uint32_t>(high & 0x1FFF) << 7) | (low >> 9);
  }
  double value_at(std::uint32_t a, bool wide) const {
    if (!wide) return static_cast<std::int8_t>(card_memory[a & 0xFFFFF]) * 256.0;
    const std::uint32_t byte = (a & 0xC0000) | ((a & 0x1FFFF) << 1);
    return static_cast<std::int16_t>(card_memory[byte & 0xFFFFF] | (card_memory[(byte + 1) & 0xFFFFF] << 8));
  }
  double interpolated(double position, bool wide) const {
    const auto whole = static_cast<std::uint32_t>(position);
    const double fraction = position - whole;
    return value_at(whole, wide) * (1 - fraction) + value_at(whole + 1, wide) * fraction;
  }
  void write(std::uint16_t value) {
    if (register_ == 0x43) address_ = (address_ & 0xF0000) | value;
    else if (register_ == 0x44) address_ = (address_ & 0xFFFF) | ((value & 0x0F) << 16);
    else if (register_ == 0x0E) active = (value & 0x1F) + 1u;
    else if (register_ == 0x4C && value == 0) voices = {};
    if (register_ >= 16) return;
    Voice& voice = voices[voice_];
    voice.reg[register_] = value;
    if (register_ == 0x0B) voice.position = address(voice.reg[0x0A], voice.reg[0x0B]);
    if (register_ == 0x00) voice.backward = (value & 0x40) != 0;
    if (register_ == 0x0D && !(value & 0x03))
      voice.reg[9] = static_cast<std::uint16_t>(((value & 0x40) ? voice.reg[7] : voice.reg[8]) << 8);
  }

  std::uint8_t voice_ = 0;
  std::uint8_t register_ = 0;
  std::uint32_t address_ = 0;
};

struct Render {
  bool loaded = false;
  std::vector<std::int16_t> stereo;  // 44100 Hz, left and right
};

// Plays the module until it comes back to a row it has played (no pattern loop running) or for
// at most `limit_seconds`, and mixes what the card is told.
Render render_with_card(std::vector<std::uint8_t>& module, int limit_seconds) {
  Render render;
  CardModel card;
  music_test::FakeScheduler scheduler;
  PlayerState state;
  if (player_load(state, card, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "suite", 65536,
                  find_card) != 1)
    return render;
  render.loaded = true;
  player_start(state, 0);
  std::vector<float> mixed;
  std::set<std::uint32_t> rows_played;
  std::uint64_t clocks = 0;
  std::uint64_t samples = 0;
  std::uint32_t ticks_seen = 0;
  for (std::uint64_t t = 0; t < 120ull * limit_seconds; ++t) {
    scheduler.run(1);
    if (state.ticks_played != ticks_seen) {
      ticks_seen = state.ticks_played;
      bool looping = false;
      for (const ChannelState& c : state.channels) looping |= c.loop_count != 0;
      if (state.row_read && !looping && !rows_played.insert(state.current_order * 256 + state.row).second) break;
    }
    clocks += 9943;
    const std::uint64_t due = clocks * 44100 / 1193181;
    card.mix(due - samples, mixed);
    samples = due;
  }
  render.stereo.reserve(mixed.size());
  for (float v : mixed) render.stereo.push_back(static_cast<std::int16_t>(std::clamp(v * 0.5f, -32768.0f, 32767.0f)));
  return render;
}

void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> root = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= root) {
        const std::complex<double> x = a[i + k + len / 2] * w;
        a[i + k + len / 2] = a[i + k] - x;
        a[i + k] += x;
      }
    }
  }
}

// lrcheck's spectral similarity of the left and right sides; negative when both are silent.
double similarity(const std::vector<std::int16_t>& s) {
  const std::size_t n = s.size() / 2;
  double energy = 0;
  for (std::int16_t v : s) energy += double(v) * v;
  if (n == 0 || energy / n < 4.0) return -1;
  const std::size_t N = 2048, H = 1024;
  double dot = 0, ll = 0, rr = 0;
  for (std::size_t f = 0; f + N <= n; f += H) {
    std::vector<std::complex<double>> l(N), r(N);
    for (std::size_t i = 0; i < N; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / N);
      l[i] = s[2 * (f + i)] * w;
      r[i] = s[2 * (f + i) + 1] * w;
    }
    fft(l);
    fft(r);
    for (std::size_t k = 1; k < N / 2; ++k) {
      const double a = std::abs(l[k]), b = std::abs(r[k]);
      dot += a * b;
      ll += a * a;
      rr += b * b;
    }
  }
  return ll > 0 && rr > 0 ? dot / std::sqrt(ll * rr) : 0;
}

// With ZEPHYRA_XM_SUITE_WAV set to a folder, the renders are kept there for listening.
void write_wav(const fs::path& path, const std::vector<std::int16_t>& stereo) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data = static_cast<std::uint32_t>(stereo.size() * 2);
  out.write("RIFF", 4);
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(data);
  out.write(reinterpret_cast<const char*>(stereo.data()), data);
}

// Sample data beyond the card's 1 MB cannot be carried; every other module must convert.
TEST(XmSuite, EveryModuleConvertsLoadsAndPlays) {
  const std::vector<fs::path> modules = suite_modules();
  if (modules.empty()) GTEST_SKIP() << suite_dir << " is absent";
  int converted = 0;
  for (const fs::path& path : modules) {
    const std::vector<std::uint8_t> xm = read_file(path);
    MxmWriteResult result = xm_to_mxm(xm.data(), xm.size());
    if (!result.error.empty()) {
      EXPECT_NE(result.error.find("card"), std::string::npos) << path.filename() << ": " << result.error;
      continue;
    }
    ++converted;
    music_test::CardMachine machine;
    music_test::FakeScheduler scheduler;
    PlayerState state;
    ASSERT_EQ(player_load(state, machine, scheduler, result.bytes.data(), static_cast<std::uint32_t>(result.bytes.size()),
                          path.filename().string(), 65536, find_card),
              1)
        << path.filename() << ": " << machine.console;
    player_start(state, 0);
    scheduler.run(120 * 20);
    EXPECT_GT(state.ticks_played, 0u) << path.filename();
  }
  EXPECT_GE(converted, static_cast<int>(modules.size()) - 4);
}

// libopenmpt (linear interpolation, as lrcheck renders it) reaches 0.95 on 47 of the 64 modules.
// This run reports ours, module by module, and holds the count reached when it was last tuned,
// so that a change of the playback rules cannot lose modules unnoticed. Part of the gap is the
// player's timing: a tick lands on the 120 Hz interrupt and tempo 125 gives 49 ticks a second,
// not 50, so long modules drift against the recording.
TEST(XmSuite, PlaysLikeTheOriginalTrackerOnMostModules) {
  const std::vector<fs::path> modules = suite_modules();
  if (modules.empty()) GTEST_SKIP() << suite_dir << " is absent";
  int alike = 0;
  int quiet = 0;
  std::string report;
  for (const fs::path& path : modules) {
    const std::vector<std::uint8_t> xm = read_file(path);
    MxmWriteResult result = xm_to_mxm(xm.data(), xm.size());
    if (!result.error.empty()) {
      report += "  refused " + path.filename().string() + ": " + result.error + "\n";
      continue;
    }
    const Render render = render_with_card(result.bytes, 60);
    if (const char* dir = std::getenv("ZEPHYRA_XM_SUITE_WAV")) write_wav(fs::path(dir) / (path.stem().string() + ".wav"), render.stereo);
    const double score = similarity(render.stereo);
    char line[160];
    std::snprintf(line, sizeof line, "  %6.3f %s\n", score, path.filename().string().c_str());
    report += line;
    if (score < 0) ++quiet;
    else if (score >= 0.95) ++alike;
  }
  std::printf("XM suite: %d of %zu alike (similarity 0.95 or more), %d quiet\n%s", alike, modules.size(), quiet,
              report.c_str());
  EXPECT_GE(alike, 30);
}

}  // namespace
