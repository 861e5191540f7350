/*
 * Starts and stops the player; music_started becomes 1 only when the module was taken and a card
 * found, so stop_music skips the player otherwise.
 */
#include "music/music.h"

#include "music/player.h"

namespace music {

void start_music(Music& music, platform::Machine& machine, MusicTaskControl& scheduler, std::uint8_t* module,
                 std::uint32_t module_bytes, std::string_view module_name) {
  // Cleared first, so a refused load cannot keep an earlier 1.
  music.music_started = 0;
  const int taken = player_load(music.player, machine, scheduler, module, module_bytes, module_name,
                                default_longest_period, find_card);
  if (taken == 1 && music.player.card_port != 0) {
    music.music_started = 1;
    player_start(music.player, 0);
  }
}

void stop_music(Music& music) {
  if (music.music_started == 1) player_stop(music.player);
}

}  // namespace music
