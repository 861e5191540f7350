// One music tick by the XM rules: the row when it is due, then every channel's effects,
// envelopes, fadeout and auto-vibrato into the output values the card is given next tick.
#pragma once

#include "music/player_state.h"

namespace music {

void music_tick(PlayerState& state);

}  // namespace music
