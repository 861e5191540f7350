// Converts a FastTracker 2 extended module (XM, versions 1.02 to 1.04, samples delta-coded or
// ADPCM-packed) into an MxmSong for the writer: every header, pattern, instrument, envelope and
// sample field the player knows, with the samples fitted to the card's memory. Used by the
// xm2mxm tool, mxmplay, and the tests that play the public XM test modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/mxm_writer.h"

namespace music {

struct XmConversion {
  MxmSong song;
  std::string error;               // one line when the module cannot be carried over; the song is then empty
  std::vector<std::string> notes;  // one line each on what was changed to carry it over
};

XmConversion convert_xm(const std::uint8_t* xm, std::size_t bytes);

// The whole way from XM bytes to MXM bytes (empty with the error set on refusal), with the
// conversion's notes.
MxmWriteResult xm_to_mxm(const std::uint8_t* xm, std::size_t bytes);

}  // namespace music
