// What mxmplay runs on the machine, in either host: the module in an arena block, the 120 Hz
// scheduler installed and the music started on it exactly as the demo does, then waiting while
// the music plays until the song has come round to a row it already played.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "music/player_state.h"
#include "platform/machine.h"

namespace mxmplay {

// Knows when a song has ended: a row read for the second time while no pattern loop is running
// (a loop plays its rows again on purpose; a jump back to an earlier order ends the song).
class SongEnd {
 public:
  // Call for every row the player reads; true once the song is over.
  bool reached(const music::PlayerState& player);

 private:
  std::set<std::uint32_t> rows_played_;  // order x 256 + row
};

struct Playback {
  std::vector<std::uint8_t> module;  // the MXM image, copied into the machine's memory
  std::string name;                  // for the player's messages
  // Whether the end of the song ends the run; otherwise the song repeats as it repeats itself
  // until the host's --until.
  bool stop_at_song_end = true;
  // Called whenever a tick has read a new row.
  std::function<void(const music::PlayerState&)> on_row;
  // Filled in by play_module.
  bool refused = false;
};

// Plays until the song ends (or for ever); the host's --until or a stop request ends it sooner.
void play_module(platform::Machine& machine, Playback& playback);

}  // namespace mxmplay
