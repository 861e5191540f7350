// Converts a FastTracker 2 extended module (XM) into an MxmSong for the writer: every header,
// pattern, instrument, envelope and sample field the player knows. Used by the xm2mxm tool and
// by the tests that play the public XM test modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/mxm_writer.h"

namespace music {

struct XmConversion {
  MxmSong song;
  std::string error;  // one line when the module cannot be carried over; the song is then empty
};

XmConversion convert_xm(const std::uint8_t* xm, std::size_t bytes);

// The whole way from XM bytes to MXM bytes (empty with the error set on refusal).
MxmWriteResult xm_to_mxm(const std::uint8_t* xm, std::size_t bytes);

}  // namespace music
