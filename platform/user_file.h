// Files the user names on a command line. An output that is a regular file, or a name that does
// not exist yet, is written under a temporary name beside it and takes its name once whole, so
// that a failed write leaves what was there before; anything else (a device such as /dev/null, a
// pipe, a terminal) is written in place, as asked, and is never replaced or removed.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class StagedOutput {
 public:
  StagedOutput() = default;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput() { discard(); }

  // Decides where the bytes for target go; false with "TARGET: reason" when the target is a
  // folder or the temporary file cannot be made beside it (a missing or read-only folder).
  bool begin(const std::string& target, std::string& error);
  // The file to open and write: the temporary one, or the target itself.
  const std::string& path() const { return path_; }
  // The written file takes the target's name, with the target's permissions when it had any, or
  // those of permissions_of when given; false with a message (and the temporary file removed).
  bool commit(std::string& error, const std::string& permissions_of = {});
  // Removes the temporary file after a failure; never the target.
  void discard();

 private:
  std::string target_;    // where the bytes end up (a link's destination, so the link stays)
  std::string path_;      // where they are written
  bool staged_ = false;   // path_ is our own temporary file
  mode_t mode_ = 0;       // the permissions the finished file gets
};

// The whole of bytes as the file target, through a StagedOutput; false with "TARGET: reason".
bool write_output_file(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& error,
                       const std::string& permissions_of = {});

// The whole of a file named for input, whatever kind it is; false with a reason ("cannot read:
// Is a directory") when it cannot be read.
bool read_input_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace platform
