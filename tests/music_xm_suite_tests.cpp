// The public XM test modules (../shared/xm-tests): each converts with the XM converter, loads,
// plays as the demo plays its music (the player on the 120 Hz scheduler, the software card behind
// the headless host's ports), and is heard and scored.
//
// The score is the one of the shared lrcheck tool: the modules play the player's output on the
// left and a recording of the original tracker on the right, and the similarity is the cosine of
// the two sides' short-frame magnitude spectra.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

#include <libopenmpt/libopenmpt.hpp>

#include "music/music.h"
#include "music/mxm_writer.h"
#include "music/player.h"
#include "music/xm_convert.h"
#include "music_test_support.h"
#include "platform/headless/headless_host.h"
#include "platform/wav_file.h"
#include "startup/tick_scheduler.h"
#include "test_support.h"

namespace {

using namespace music;
namespace fs = std::filesystem;

// ZEPHYRA_XM_SUITE_DIR names another folder of XM modules to score the same way; the counts are
// then reported, not held.
const char* const other_suite_dir = std::getenv("ZEPHYRA_XM_SUITE_DIR");
const fs::path suite_dir = other_suite_dir ? fs::path(other_suite_dir) : fs::path(ZEPHYRA_SHARED_DIR) / "xm-tests";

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

// The samples of a 16-bit stereo WAV file as the host writes it (a 44-byte header).
std::vector<std::int16_t> read_wav(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  std::vector<std::int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
  return samples;
}

// Plays the module on a headless host as the demo plays its music: the module in an arena block,
// the player on the 120 Hz scheduler, the software card behind the machine's ports. After every
// music tick `go_on` is asked whether to play on; the host's --until may end the run sooner.
// Returns whether the player took the module.
bool play_on_host(std::vector<std::uint8_t> module, const platform::Options& options,
                  const std::function<bool(const PlayerState&, platform::MachineTime)>& go_on) {
  bool taken = false;
  platform::HeadlessHost host(options, platform::HostFacts{});
  host.run([&](platform::Machine& machine) {
    const auto bytes = static_cast<std::uint32_t>(module.size());
    std::uint8_t* block = machine.alloc_required(bytes, "module");
    std::copy(module.begin(), module.end(), block);
    startup::TickScheduler scheduler(machine);
    scheduler.prepare_scheduler();
    scheduler.install_scheduler();
    music::Music music;
    music::start_music(music, machine, scheduler, block, bytes, "module");
    taken = music.music_started == 1;
    // idle() lets at most one scheduler tick pass, so every music tick is seen.
    std::uint32_t ticks_seen = 0;
    for (bool playing = taken; playing;) {
      machine.idle();
      if (music.player.ticks_played == ticks_seen) continue;
      ticks_seen = music.player.ticks_played;
      playing = go_on(music.player, machine.now());
    }
    music::stop_music(music);
    scheduler.remove_scheduler();
  });
  return taken;
}

struct Render {
  bool loaded = false;
  std::vector<std::int16_t> stereo;  // 44100 Hz, left and right
  // The frame from which the first row is heard: the card is written at the start of the music
  // tick after the one that read the row.
  std::size_t first_row_heard = 0;
};

// Renders the module, as the host's --wav writes it, until it comes back to a row it has played
// (no pattern loop running) or for at most `limit_seconds`.
Render render_with_card(const std::vector<std::uint8_t>& module, int limit_seconds, const fs::path& wav) {
  platform::Options options;
  options.echo_console = false;
  options.wav = wav.string();
  options.until = static_cast<platform::MachineTime>(limit_seconds) * platform::pit_clock_hz;
  std::set<std::uint32_t> rows_played;
  Render render;
  render.loaded = play_on_host(module, options, [&](const PlayerState& state, platform::MachineTime now) {
    if (state.ticks_played == 2)
      render.first_row_heard = static_cast<std::size_t>(now * 44100 / platform::pit_clock_hz);
    bool looping = false;
    for (const ChannelState& c : state.channels) looping |= c.loop_count != 0;
    return !state.row_read || looping || rows_played.insert(state.current_order * 256 + state.row).second;
  });
  render.stereo = read_wav(wav);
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

// The sums behind the cosine of two signals' short-frame magnitude spectra (2048-value Hann
// frames, hop 1024), as lrcheck takes them.
struct SpectralSums {
  double dot = 0, aa = 0, bb = 0;
  double cosine() const { return aa > 0 && bb > 0 ? dot / std::sqrt(aa * bb) : 0; }
};

// Adds the spectra of `frames` values of a and b, each read every second value (one side of a
// stereo signal).
void add_spectra(const std::int16_t* a, const std::int16_t* b, std::size_t frames, SpectralSums& sums) {
  const std::size_t N = 2048, H = 1024;
  for (std::size_t f = 0; f + N <= frames; f += H) {
    std::vector<std::complex<double>> fa(N), fb(N);
    for (std::size_t i = 0; i < N; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / N);
      fa[i] = a[2 * (f + i)] * w;
      fb[i] = b[2 * (f + i)] * w;
    }
    fft(fa);
    fft(fb);
    for (std::size_t k = 1; k < N / 2; ++k) {
      const double x = std::abs(fa[k]), y = std::abs(fb[k]);
      sums.dot += x * y;
      sums.aa += x * x;
      sums.bb += y * y;
    }
  }
}

double mean_energy(const std::vector<std::int16_t>& s) {
  double energy = 0;
  for (std::int16_t v : s) energy += double(v) * v;
  return s.empty() ? 0 : energy / static_cast<double>(s.size() / 2);
}

// lrcheck's spectral similarity of the left and right sides; negative when both are silent.
double similarity(const std::vector<std::int16_t>& s) {
  if (s.size() < 2 || mean_energy(s) < 4.0) return -1;
  SpectralSums sums;
  add_spectra(s.data(), s.data() + 1, s.size() / 2, sums);
  return sums.cosine();
}

void write_wav(const fs::path& path, const std::vector<std::int16_t>& stereo) {
  platform::WavFile wav;
  std::string error;
  ASSERT_TRUE(wav.open(path.string(), error)) << error;
  wav.append(stereo.data(), stereo.size() / 2);
  wav.close();
}

// The RMS level of the loudest 100 ms of a stereo render.
double loudest_stretch(const std::vector<std::int16_t>& stereo) {
  const std::size_t stretch = 2 * 4410;
  double loudest = 0;
  for (std::size_t at = 0; at + stretch <= stereo.size(); at += stretch) {
    double energy = 0;
    for (std::size_t i = at; i < at + stretch; ++i) energy += double(stereo[i]) * stereo[i];
    loudest = std::max(loudest, energy / stretch);
  }
  return std::sqrt(loudest);
}

// Two stereo renders of the same music scored against each other side by side: the left sides'
// spectra and the right sides' in one cosine, over the shorter render. Side by side rather than
// mixed to mono, because the tests play the same notes on both sides and the mono mix of two
// copies a few values apart is heard through its comb filter. Negative when both are silent,
// no 100 ms of either louder than 1/128 of full scale: the tests that two channels cancel leave
// that much of the two mixers' differences, and one note left over is far louder.
double pair_similarity(std::vector<std::int16_t> ours, std::vector<std::int16_t> theirs) {
  const std::size_t values = std::min(ours.size(), theirs.size()) & ~std::size_t{1};
  ours.resize(values);
  theirs.resize(values);
  if (loudest_stretch(ours) < 256 && loudest_stretch(theirs) < 256) return -1;
  SpectralSums sums;
  add_spectra(ours.data(), theirs.data(), values / 2, sums);
  add_spectra(ours.data() + 1, theirs.data() + 1, values / 2, sums);
  return sums.cosine();
}

// The music ticks a second that the player's timer asks the scheduler for at a tempo.
double player_ticks_per_second(int tempo) {
  PlayerState state;
  state.tick_period = tick_period_numerator / static_cast<std::uint32_t>(tempo);
  return music_rate(state) / 100.0 / calls_per_tick(state);
}

// libopenmpt's render of the XM file (linear interpolation and full stereo separation, as lrcheck
// renders it) with its ticks at the player's rate rather than the tracker's 2/5 of the tempo: the
// tempo factor is set again whenever the module changes its tempo, so that rows land where ours do
// and only the playback rules tell the two renders apart. It starts after `lead_in` frames of
// silence, where our render first hears the first row.
//
// libopenmpt plays a file by the rules of the tracker named in its header, and most of the suite
// was saved by early versions of libopenmpt's own editor, whose departures from the original
// tracker it keeps for them; named as the original tracker's files, they are played by its rules.
std::vector<std::int16_t> render_at_player_tick_rate(std::vector<std::uint8_t> xm, std::size_t lead_in,
                                                     int limit_seconds) {
  constexpr std::string_view original_tracker = "FastTracker v2.00   ";  // the header's 20 bytes at 38
  if (xm.size() >= 38 + original_tracker.size())
    std::copy(original_tracker.begin(), original_tracker.end(), xm.begin() + 38);
  openmpt::module reference(xm.data(), xm.size());
  reference.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  reference.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 100);
  reference.set_repeat_count(0);
  std::vector<std::int16_t> stereo(2 * lead_in, 0);
  std::array<std::int16_t, 2 * 64> chunk{};
  int tempo = 0;
  // Short chunks: a new tempo is taken up within 1.5 ms.
  while (stereo.size() < 2u * 44100 * static_cast<std::size_t>(limit_seconds)) {
    if (const int now = static_cast<int>(reference.get_current_tempo()); now != tempo && now > 0) {
      tempo = now;
      reference.ctl_set_floatingpoint("play.tempo_factor", player_ticks_per_second(tempo) / (tempo * 2 / 5.0));
    }
    const std::size_t frames = reference.read_interleaved_stereo(44100, chunk.size() / 2, chunk.data());
    if (frames == 0) break;
    stereo.insert(stereo.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * frames));
  }
  return stereo;
}

std::string score_text(double score) {
  if (score < 0) return "  quiet";
  char text[16];
  std::snprintf(text, sizeof text, "%7.3f", score);
  return text;
}

// Every module converts (samples too large for the card are fitted to it), loads and plays.
TEST(XmSuite, EveryModuleConvertsLoadsAndPlays) {
  const std::vector<fs::path> modules = suite_modules();
  if (modules.empty()) GTEST_SKIP() << suite_dir << " is absent";
  for (const fs::path& path : modules) {
    const std::vector<std::uint8_t> xm = read_file(path);
    MxmWriteResult result = xm_to_mxm(xm.data(), xm.size());
    ASSERT_EQ(result.error, "") << path.filename();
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
}

// libopenmpt (linear interpolation, as lrcheck renders it) reaches 0.95 on 47 of the 64 modules and
// is quiet on 2 more. This run reports ours through the software card, module by module, and holds
// the count reached when it was last tuned, so that a change of the playback rules or of the card
// cannot lose modules unnoticed. Most of the gap is the player's timing: a tick lands on the 120 Hz
// interrupt and tempo 125 gives 49 ticks a second, not 50, so long modules drift against the
// recording by 20 ms a second (ticks at the tracker's exact rate bring 9 more modules over 0.95). A
// few more hear rules the player keeps where the tracker differs: an offset past the sample's end
// starts one value before it rather than stopping the note, E5 does not set the finetune, and
// tremolo waveform 3 is the negated ramp.
//
// The second score takes the timing out: each render is held against libopenmpt's render of the
// same XM file with its ticks at the player's rate and its first row heard where ours is, side by
// side, so that what is left between the two is the playback rules (and the two mixers). Two
// renders that both stay silent count as alike: several tests cancel two channels when played
// right. Those it misses are explained: the player keeps rules of its own where the tracker differs
// (an offset past the sample's end: 3xx-no-old-samp and its -noft twin, OffsetRange; E5: finetune;
// the loop state cleared on a change of order and the next pattern started at row 0 after a loop at
// a pattern's end: PatLoop-Break, PatLoop-Various); libopenmpt plays a ModPlug command the tracker
// lacks (the second pattern of PatternDelays); and on the rest libopenmpt itself departs from the
// tracker's recording (FreqWraparound, GlobalVolume, lowest, PanMemory, PanSlideZero, SampleChange,
// TremorRecover).
TEST(XmSuite, PlaysLikeTheOriginalTrackerOnMostModules) {
  const std::vector<fs::path> modules = suite_modules();
  if (modules.empty()) GTEST_SKIP() << suite_dir << " is absent";
  int alike = 0;
  int quiet = 0;
  int rules_alike = 0;
  std::string report;
  // With ZEPHYRA_XM_SUITE_WAV set to a folder, the renders are kept there for listening, with
  // libopenmpt's beside each (NAME.reference.wav).
  const char* keep = std::getenv("ZEPHYRA_XM_SUITE_WAV");
  const std::string wav_dir = keep ? keep : test_support::scratch_dir("xm-suite");
  for (const fs::path& path : modules) {
    const std::vector<std::uint8_t> xm = read_file(path);
    MxmWriteResult result = xm_to_mxm(xm.data(), xm.size());
    if (!result.error.empty()) {
      report += "  refused " + path.filename().string() + ": " + result.error + "\n";
      continue;
    }
    const Render render = render_with_card(result.bytes, 60, fs::path(wav_dir) / (path.stem().string() + ".wav"));
    const double score = similarity(render.stereo);
    const std::vector<std::int16_t> reference = render_at_player_tick_rate(xm, render.first_row_heard, 60);
    if (keep) write_wav(fs::path(wav_dir) / (path.stem().string() + ".reference.wav"), reference);
    const double rule_score = pair_similarity(render.stereo, reference);
    report += "  " + score_text(score) + "  " + score_text(rule_score) + "  " + path.filename().string() + "\n";
    if (score < 0) ++quiet;
    else if (score >= 0.95) ++alike;
    if (rule_score < 0 || rule_score >= 0.95) ++rules_alike;
  }
  std::printf("XM suite: %d of %zu alike (similarity 0.95 or more) with the demo's timing, %d quiet; "
              "%d of %zu alike (or both silent) with the timing factored out\n"
              "  timing   rules   module\n%s",
              alike, modules.size(), quiet, rules_alike, modules.size(), report.c_str());
  if (other_suite_dir) return;
  EXPECT_GE(alike, 31);
  EXPECT_GE(rules_alike, 49);
}

// mxmplay from the outside: a one-channel module whose short one-shot notes start on known rows,
// rendered twice by the built tool.
const fs::path mxmplay_tool = fs::path(ZEPHYRA_BINARY_DIR) / "tools" / "mxmplay" / "mxmplay";
constexpr std::array<std::uint32_t, 4> onset_rows = {0, 2, 5, 9};

std::vector<std::uint8_t> onset_module() {
  MxmSong song;
  song.channel_count = 1;
  song.speed = 3;
  song.orders = {0};
  MxmSampleData sample;  // 240 values of a square wave, about 29 ms at C-4: over long before the next note
  for (int i = 0; i < 240; ++i) sample.values.push_back(i % 32 < 16 ? 96 : -96);
  MxmInstrumentData instrument;
  instrument.samples.push_back(sample);
  song.instruments.push_back(instrument);
  MxmPatternData pattern;
  pattern.rows = 16;
  pattern.cells.resize(16);
  for (std::uint32_t row : onset_rows) pattern.cells[row] = MxmCell{49, 1, 0, 0, 0};
  song.patterns.push_back(pattern);
  return write_mxm(song).bytes;
}

// The machine time of every music tick of the module's first pass, with the row each read (or
// none), from the same player on the same scheduler and host.
struct MusicTick {
  platform::MachineTime at;
  std::optional<std::uint32_t> row_read;
};
std::vector<MusicTick> music_ticks(const std::vector<std::uint8_t>& module, std::uint32_t count) {
  platform::Options options;
  options.echo_console = false;
  std::vector<MusicTick> ticks;
  play_on_host(module, options, [&](const PlayerState& state, platform::MachineTime now) {
    ticks.push_back({now, state.row_read ? std::optional<std::uint32_t>(state.row) : std::nullopt});
    return ticks.size() < count;
  });
  return ticks;
}

// Frames (44100 Hz) where sound begins after at least 100 frames of silence.
std::vector<std::size_t> onsets(const std::vector<std::int16_t>& stereo) {
  std::vector<std::size_t> found;
  std::size_t quiet = 100;
  for (std::size_t frame = 0; 2 * frame + 1 < stereo.size(); ++frame) {
    const bool silent = stereo[2 * frame] == 0 && stereo[2 * frame + 1] == 0;
    if (!silent && quiet >= 100) found.push_back(frame);
    quiet = silent ? quiet + 1 : 0;
  }
  return found;
}

TEST(Mxmplay, RendersTheSameBytesEveryRunWithNotesStartingOnTheirMusicTicks) {
  if (!fs::exists(mxmplay_tool)) GTEST_SKIP() << mxmplay_tool << " is not built";
  const fs::path dir = test_support::scratch_dir("mxmplay-onsets");
  const std::vector<std::uint8_t> module = onset_module();
  ASSERT_FALSE(module.empty());
  std::ofstream(dir / "onsets.mxm", std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  for (const char* wav : {"a.wav", "b.wav"}) {
    const std::string command = mxmplay_tool.string() + " --wav " + (dir / wav).string() + " " + (dir / "onsets.mxm").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::vector<std::uint8_t> first = read_file(dir / "a.wav");
  EXPECT_EQ(first, read_file(dir / "b.wav"));

  // The voice update at the start of a tick writes what the tick before it decided: a note read
  // on one tick sounds from the next.
  const std::vector<MusicTick> ticks = music_ticks(module, 3 * 16);
  std::vector<std::size_t> expected;
  for (std::size_t t = 0; t + 1 < ticks.size(); ++t)
    if (ticks[t].row_read && std::find(onset_rows.begin(), onset_rows.end(), *ticks[t].row_read) != onset_rows.end())
      expected.push_back(ticks[t + 1].at * 44100 / platform::pit_clock_hz);
  const std::vector<std::size_t> heard = onsets(read_wav(dir / "a.wav"));
  ASSERT_EQ(heard.size(), onset_rows.size());
  ASSERT_EQ(expected.size(), onset_rows.size());
  // The card's resampler delays the sound by a few frames.
  for (std::size_t i = 0; i < heard.size(); ++i)
    EXPECT_NEAR(static_cast<double>(heard[i]), static_cast<double>(expected[i]), 8) << "the note of row " << onset_rows[i];
}

}  // namespace
