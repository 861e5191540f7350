// The three pieces of the demo, each a song ready for the module writer.
#pragma once

#include "music/mxm_writer.h"

namespace forge::modules {

// The opening: one slow pattern in D minor that loops under the title and the first scene.
music::MxmSong morceau1();
// The groove in A minor under the four middle scenes.
music::MxmSong morceau2();
// The finale in C minor under the credits.
music::MxmSong codasong();

}  // namespace forge::modules
