// The player's own costs: one music tick of a busy module, and the voice update that writes
// every channel to the card, both of which run inside the timer interrupt.
#include <benchmark/benchmark.h>

#include "music/card_driver.h"
#include "music/mxm_writer.h"
#include "music/player.h"
#include "music/player_tick.h"
#include "tests/music_test_support.h"

namespace {

// 32 channels, a note on every channel every row, with vibrato, a volume slide and an envelope.
music::MxmSong busy_song() {
  music::MxmSong song = music_test::one_channel_song({}, 3, 32);
  song.instruments[0].volume_envelope.points = {{8, 64}, {16, 20}, {0, 40}};
  song.instruments[0].volume_envelope.sustain = 2;
  song.instruments[0].vibrato_depth = 4;
  song.instruments[0].vibrato_rate = 32;
  music::MxmPatternData& pattern = song.patterns[0];
  pattern.rows = 64;
  pattern.cells.assign(64 * 32, {});
  for (std::uint32_t r = 0; r < 64; ++r)
    for (std::uint32_t c = 0; c < 32; ++c)
      pattern.cells[r * 32 + c] = music::MxmCell{static_cast<std::uint8_t>(25 + (r + c) % 48), 1, 0,
                                                 static_cast<std::uint8_t>(r % 2 ? 0x04 : 0x0A), 0x23};
  return song;
}

struct Loaded {
  music_test::CardMachine machine;
  music_test::FakeScheduler scheduler;
  music::PlayerState state;
  std::vector<std::uint8_t> module = music::write_mxm(busy_song()).bytes;

  Loaded() {
    music::player_load(state, machine, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "bench",
                       65536, music::find_card);
    music::player_start(state, 0);
  }
};

void BM_MusicTick32Channels(benchmark::State& run) {
  Loaded loaded;
  for (auto _ : run) {
    music::music_tick(loaded.state);
    benchmark::DoNotOptimize(loaded.state.channels[0].output_pitch);
  }
  run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(BM_MusicTick32Channels);

// The recording card keeps every access; it is cleared between batches so memory stays flat.
void BM_VoiceUpdate32Channels(benchmark::State& run) {
  Loaded loaded;
  int batch = 0;
  for (auto _ : run) {
    music::music_tick(loaded.state);
    music::card::update_voices(loaded.state);
    if (++batch == 256) {
      run.PauseTiming();
      loaded.machine.accesses.clear();
      batch = 0;
      run.ResumeTiming();
    }
  }
  run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(BM_VoiceUpdate32Channels);

}  // namespace
