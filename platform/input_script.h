// Scripted input (--keys): "SECONDS:ACTION,..." with ACTION one of esc, enter, f1..f5, y, n, space,
// move@X,Y or click@X,Y (X, Y in the current mode's pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

struct ScriptEvent {
  enum class Kind { key, move, click };
  MachineTime at = 0;
  Kind kind = Kind::key;
  std::uint8_t scan_code = 0;  // set-1 make code, for keys
  std::uint8_t ascii = 0;      // what the BIOS buffer gets with it
  int x = 0, y = 0;            // for move and click
};

// Events in time order (stable for equal times); false and a message for a malformed script.
bool parse_input_script(const std::string& script, std::vector<ScriptEvent>& events, std::string& error);

// How long a scripted key stays down and a scripted click holds the left button.
inline constexpr MachineTime scripted_key_hold = pit_clock_hz / 20;

}  // namespace platform
