// Makes a song's samples fit the card's memory (1 MB, 16-bit samples inside 256 KB banks), losing
// as little as it can: 16-bit samples become 8-bit first, then the largest samples are played from
// half as many values, and only a sample that cannot be halved any more is cut short.
#pragma once

#include <string>
#include <vector>

#include "music/mxm_writer.h"

namespace music {

// Changes the song's samples until the writer can lay them out; returns one line for each kind of
// change it made, naming the samples (none when the samples already fit).
std::vector<std::string> fit_samples_to_card(MxmSong& song);

// A loop that reaches past the sample's values ends with them; one that starts past them is dropped.
void clamp_loop_to_values(MxmSampleData& sample);

}  // namespace music
