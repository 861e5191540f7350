// Where the demo's data files come from: the archive appended to the executable, or, with a data
// folder (or no archive), the files themselves on disk, packed ("dlz") or plain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arena.h"
#include "platform/archive/archive_directory.h"
#include "platform/archive/byte_file.h"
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
  // line end (for a missing file: "    \xFE File Not Found : NAME"); the arena is left as it was.
  LoadedFile load(std::string_view name, Arena& arena, std::string& error) const;

  bool has_archive() const { return has_archive_; }
  const ArchiveDirectory& directory() const { return directory_; }

 private:
  // The archive behind the executable: finds it and reads its directory.
  bool open_archive(const std::string& executable_path, std::string& error);
  LoadedFile load_from_archive(std::string_view name, Arena& arena, std::string& error) const;
  LoadedFile load_from_disk(std::string_view name, Arena& arena, std::string& error) const;

  bool has_archive_ = false;
  std::string data_dir_;
  std::string executable_path_;
  ArchiveDirectory directory_;
};

// The program's own path in a DOS environment block: the strings, the empty string that ends
// them, a 16-bit count word, then the path. Empty when the block has no such path.
std::string program_path(const std::vector<std::uint8_t>& environment_block);

// One member of the archive in `executable`, with the message of LoadedFile's failures in error.
LoadedFile load_archive_member(ByteFile& executable, const ArchiveEntry& entry, std::string_view name, Arena& arena,
                               std::string& error);

// "    ■ File Not Found : NAME" (■ is byte 0xFE): the name up to a zero byte or a "$", at most
// 128 characters, a to z upper-cased.
std::string not_found_message(std::string_view name);

}  // namespace platform::archive
