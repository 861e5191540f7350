// The module a user names: an MXM file as it is, or an XM module converted on the way in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mxmplay {

struct ModuleFile {
  std::vector<std::uint8_t> bytes;  // an MXM image; empty when the file could not be taken
  std::string error;                // one line: why not
  std::vector<std::string> notes;   // what converting an XM module changed, a line each
};

// XM modules are told by their signature, not by their name, so a renamed file still plays.
ModuleFile read_module_file(const std::string& path);

}  // namespace mxmplay
