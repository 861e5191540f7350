/*
 * Runs one module on the machine from loading to teardown. The player advances on scheduler ticks
 * while the loop here idles, watches its state and asks SongEnd whether the song has come round.
 */
#include "tools/mxmplay/playback.h"

#include <cstring>

#include "music/music.h"
#include "startup/tick_scheduler.h"

namespace mxmplay {

bool SongEnd::reached(const music::PlayerState& player) {
  for (const music::ChannelState& channel : player.channels)
    if (channel.loop_count != 0) return false;
  // Order 2, row 5 gives key 517; keys stay distinct while rows are below 256. insert reports
  // false for a key already present, which marks the repeat.
  return !rows_played_.insert(player.current_order * 256 + player.row).second;
}

void play_module(platform::Machine& machine, Playback& playback) {
  const auto bytes = static_cast<std::uint32_t>(playback.module.size());
  std::uint8_t* block = machine.alloc_required(bytes, playback.name);
  if (bytes != 0) std::memcpy(block, playback.module.data(), bytes);

  startup::TickScheduler scheduler(machine);
  scheduler.prepare_scheduler();
  scheduler.install_scheduler();
  music::Music music;
  music::start_music(music, machine, scheduler, block, bytes, playback.name);
  if (music.music_started != 1) {
    playback.refused = true;
    scheduler.remove_scheduler();
    return;
  }
  // idle() lets at most one scheduler tick pass, so every row read is seen.
  const music::PlayerState& player = music.player;
  SongEnd end;
  std::uint32_t ticks_seen = 0;
  for (;;) {
    machine.idle();
    if (player.ticks_played == ticks_seen) continue;
    ticks_seen = player.ticks_played;
    if (!player.row_read) continue;
    // reached comes first in the test so that the row is recorded even when the song may repeat.
    if (end.reached(player) && playback.stop_at_song_end) break;
    if (playback.on_row) playback.on_row(player);
  }
  music::stop_music(music);
  scheduler.remove_scheduler();
}

}  // namespace mxmplay
