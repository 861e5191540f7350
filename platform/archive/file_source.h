// Where the demo's data files come from: the archive appended to the executable, or, with a data
// folder (or no archive), the files themselves on disk, packed ("dlz") or plain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arena.h"
#include "platform/machine.h"

namespace platform::archive {

class FileSource {
 public:
  // environment_block: the DOS environment as the host lays it out (the program's own path
  // follows the word 1 after the last string). data_dir: a folder to read from instead, or "".
  // On a damaged or unreadable archive, sets error to a one-line message (no line end).
  static FileSource open(const std::vector<std::uint8_t>& environment_block, const std::string& data_dir,
                         std::string& error);

  // Loads the named file into one new arena block labelled with the name. On failure returns
  // an empty LoadedFile and sets error to the one-line message, in code page 437 bytes, with no
  // line end (for a missing file: "    \xFE File Not Found : NAME").
  LoadedFile load(std::string_view name, Arena& arena, std::string& error) const;

  bool has_archive() const { return has_archive_; }

 private:
  bool has_archive_ = false;
  std::string data_dir_;
};

}  // namespace platform::archive
