// The software sound card's throughput in seconds of music per CPU second: alone, with every
// active voice playing a looped sample; then our player driving it through the ports beside
// libopenmpt, both playing the same XM module of the peer suite.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/player.h"
#include "music/xm_convert.h"
#include "platform/gf1/card.h"
#include "tests/music_test_support.h"

namespace {

using platform::MachineTime;
using namespace platform::gf1;

struct BenchDriver {
  Card card;
  MachineTime t = 0;

  explicit BenchDriver(MixPath path) : card(CardOptions{44100, path}) {}
  void set8(std::uint8_t number, std::uint8_t value) {
    card.write8(port_register_select, number, t);
    card.write8(port_data_high, value, t);
  }
  void set16(std::uint8_t number, std::uint16_t value) {
    card.write8(port_register_select, number, t);
    card.write16(port_data_low, value, t);
  }
};

// Resets the card for `active` voices and starts `playing` of them on looped 8-bit samples of
// different lengths, pitches, volumes and pans, as a module's channels would be.
void start_voices(BenchDriver& d, int active, int playing) {
  d.set8(reg::reset, 0);
  d.set8(reg::reset, 1);
  d.set8(reg::active_voices, static_cast<std::uint8_t>((active - 1) | 0xC0));
  d.set8(reg::reset, 7);
  d.card.write8(port_mix_control, 8, d.t);
  const std::uint32_t sample_bytes = 16384;
  for (std::uint32_t a = 0; a < sample_bytes; ++a) {
    d.set8(reg::memory_address_high, static_cast<std::uint8_t>(a >> 16));
    d.set16(reg::memory_address_low, static_cast<std::uint16_t>(a));
    d.card.write8(port_memory_data, static_cast<std::uint8_t>((a * 7) ^ (a >> 5)), d.t);
  }
  for (int v = 0; v < playing; ++v) {
    const std::uint32_t start = static_cast<std::uint32_t>(v) * 400;
    const std::uint32_t end = start + 2000 + static_cast<std::uint32_t>(v) * 211;
    d.card.write8(port_voice_select, static_cast<std::uint8_t>(v), d.t);
    d.set16(reg::loop_start_high, address_high(start + 500));
    d.set16(reg::loop_start_low, address_low(start + 500));
    d.set16(reg::end_high, address_high(end));
    d.set16(reg::end_low, address_low(end));
    d.set16(reg::position_high, address_high(start));
    d.set16(reg::position_low, address_low(start));
    d.set16(reg::frequency, static_cast<std::uint16_t>((150 + 40 * v) * active / 14));
    d.set16(reg::volume, static_cast<std::uint16_t>(0xC000 + 0x400 * (v % 8)));
    d.set8(reg::pan, static_cast<std::uint8_t>(v % 16));
    d.set8(reg::voice_control, v % 3 == 0 ? (voice_loop | voice_ping_pong) : voice_loop);
  }
}

// One second of music an iteration, in steps of a music tick (125 bpm: 50 a second).
void BM_CardSecondsOfMusic(benchmark::State& state) {
  const int active = static_cast<int>(state.range(0));
  const int playing = static_cast<int>(state.range(1));
  BenchDriver d(state.range(2) == 0 ? MixPath::fast : MixPath::plain);
  start_voices(d, active, playing);
  std::vector<std::int16_t> pcm;
  pcm.reserve(2 * 44100 + 1024);
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    pcm.clear();
    for (int i = 0; i < 50; ++i) {
      ++ticks;
      d.t = ticks * platform::pit_clock_hz / 50;
      d.card.advance_to(d.t);
      d.card.take_output(pcm);
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["music_s_per_cpu_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CardSecondsOfMusic)
    ->ArgNames({"active", "playing", "plain"})
    ->Args({14, 14, 0})
    ->Args({32, 32, 0})
    ->Args({14, 4, 0})
    ->Args({14, 14, 1})
    ->Unit(benchmark::kMicrosecond);

// The peer suite's folder: ZEPHYRA_XM_TESTS when set, else the shared folder beside the sources.
std::string xm_suite_dir() {
  const char* dir = std::getenv("ZEPHYRA_XM_TESTS");
  return dir && *dir ? dir : std::string(ZEPHYRA_SHARED_DIR) + "/xm-tests";
}

// A module of the peer suite that both players play alike (it scores 0.99 against the recording).
const std::string peer_module = xm_suite_dir() + "/PatLoop-Jumps.xm";

std::vector<std::uint8_t> read_module(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The suite is not part of the sources: without it the benchmarks that need it say so and skip.
bool skip_without_module(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) return false;
  state.SkipWithError(("skipped: no XM suite module at " + peer_module +
                       " (set ZEPHYRA_XM_TESTS to the suite's folder)").c_str());
  return true;
}

// The machine's sound ports wired to the card, at the time the music task runs.
struct CardPorts : music_test::CardMachine {
  Card card;
  MachineTime t = 0;
  void port_out8(std::uint16_t port, std::uint8_t value) override { card.write8(offset(port), value, t); }
  void port_out16(std::uint16_t port, std::uint16_t value) override { card.write16(offset(port), value, t); }
  std::uint8_t port_in8(std::uint16_t port) override { return card.read8(offset(port), t); }
  std::uint16_t port_in16(std::uint16_t port) override { return card.read16(offset(port), t); }
  std::uint16_t offset(std::uint16_t port) const { return static_cast<std::uint16_t>(port - base); }
};

// Our player and the card on the module converted from XM: one second of music an iteration, as
// the 120 Hz scheduler runs it (the music task's ticks, then the card up to the next interrupt).
void BM_PlayerAndCardSecondsOfMusic(benchmark::State& state) {
  const std::vector<std::uint8_t> xm = read_module(peer_module);
  if (skip_without_module(state, xm)) return;
  music::MxmWriteResult converted = music::xm_to_mxm(xm.data(), xm.size());
  if (!converted.error.empty()) {
    state.SkipWithError(("cannot convert " + peer_module).c_str());
    return;
  }
  CardPorts machine;
  music_test::FakeScheduler scheduler;
  music::PlayerState player;
  if (music::player_load(player, machine, scheduler, converted.bytes.data(), static_cast<std::uint32_t>(converted.bytes.size()),
                         "bench", 65536, music::find_card) != 1) {
    state.SkipWithError("the player refuses the module");
    return;
  }
  music::player_start(player, 0);
  std::vector<std::int16_t> pcm;
  std::uint64_t interrupt = 0;
  for (auto _ : state) {
    pcm.clear();
    for (int i = 0; i < 120; ++i, ++interrupt) {
      machine.t = interrupt * 9943;
      scheduler.run(1);
      machine.card.advance_to((interrupt + 1) * 9943);
      machine.card.take_output(pcm);
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["music_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 120 * 9943 / platform::pit_clock_hz, benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(machine.card.active_voices()) + " active voices");
}
BENCHMARK(BM_PlayerAndCardSecondsOfMusic)->Unit(benchmark::kMicrosecond);

// libopenmpt (its default 8-tap interpolation) rendering the same module at 44100 Hz stereo
// 16-bit, looping it so that every iteration has music.
void BM_OpenmptSecondsOfMusic(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = read_module(peer_module);
  if (skip_without_module(state, bytes)) return;
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, nullptr);
  if (module == nullptr) {
    state.SkipWithError("libopenmpt cannot read the module");
    return;
  }
  openmpt_module_set_repeat_count(module, -1);
  state.SetLabel(std::to_string(openmpt_module_get_num_channels(module)) + " channels");
  std::vector<std::int16_t> pcm(2 * 44100);
  for (auto _ : state) {
    std::size_t made = 0;
    while (made < 44100) made += openmpt_module_read_interleaved_stereo(module, 44100, 44100 - made, pcm.data() + 2 * made);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["music_s_per_cpu_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  openmpt_module_destroy(module);
}
BENCHMARK(BM_OpenmptSecondsOfMusic)->Unit(benchmark::kMicrosecond);

}  // namespace
