// What the scenes call: start a loaded module, stop the music.
#pragma once

#include <cstdint>
#include <string_view>

#include "music/music_task.h"
#include "music/player_state.h"

namespace platform {
class Machine;
}

namespace music {

struct Music {
  PlayerState player;
  // 1 after start_music found a card and started a module; stop_music leaves it as it is.
  std::uint8_t music_started = 0;
};

// Loads the module (finding the card through ULTRASND) and, when it was taken and a card is
// there, plays it from order 0 on the timer interrupt. Returns at once; without a card, or with a
// refused module, nothing plays.
void start_music(Music& music, platform::Machine& machine, MusicTaskControl& scheduler, std::uint8_t* module,
                 std::uint32_t module_bytes, std::string_view module_name);

// Silences the card when music was started; harmless to call again.
void stop_music(Music& music);

}  // namespace music
