// The music player's four operations. The player keeps everything in the PlayerState it was
// given by player_load and drives time only through the scheduler's music task.
#pragma once

#include <cstdint>
#include <string_view>

#include "music/music_task.h"
#include "music/player_state.h"

namespace platform {
class Machine;
}

namespace music {

// The PIT input clock: periods are counted in its clocks.
inline constexpr std::uint32_t timer_clock_hz = 1193181;
inline constexpr std::uint32_t default_longest_period = 65536;
// tick_period = tick_period_numerator / tempo: 2.5 / tempo seconds in timer clocks.
inline constexpr std::uint32_t tick_period_numerator = 2983615;
inline constexpr std::int32_t find_card = -1;

// Takes a module: clears the state, finds the card (card_port_or_find = find_card) or uses the
// port given, checks the module, decodes and uploads its samples and builds the tables. Returns 1
// when the module was taken; 0 (with a one-line console message naming the module and its fault)
// when it is refused. card_port is set in either case. The block must stay in place, unmoved,
// until player_stop; the player never reads outside its module_bytes.
int player_load(PlayerState& state, platform::Machine& machine, MusicTaskControl& scheduler, std::uint8_t* module,
                std::uint32_t module_bytes, std::string_view module_name, std::uint32_t longest_period,
                std::int32_t card_port_or_find);

// Starts playback at an order: resets the card for the module's voices and asks the scheduler
// for the music task at rate 1800 (one call per 65536 clocks).
void player_start(PlayerState& state, std::uint32_t order);

// Disables the music task and silences the card.
void player_stop(PlayerState& state);

// The scheduler's music task; context is the PlayerState.
void player_timer(void* context);

// How many calls of the music task make one music tick: 1 unless the tick is longer than the
// longest period.
std::uint32_t calls_per_tick(const PlayerState& state);
// The rate the music task asks for, in hundredths of calls per second: floor(1193181 /
// tick_period) x 100 for a tick of one call, exact to the hundredth for a split tick.
std::uint32_t music_rate(const PlayerState& state);

}  // namespace music
