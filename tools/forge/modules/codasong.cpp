#include "tools/forge/modules/instruments.h"
#include "tools/forge/modules/score.h"
#include "tools/forge/modules/songs.h"
namespace forge::modules {
music::MxmSong codasong() { return morceau1(); }
}  // namespace forge::modules
