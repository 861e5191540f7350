// Any bytes as an executable with an appended archive: the directory is read and every member it
// lists is loaded, as the demo would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/arena.h"
#include "platform/archive/archive_directory.h"
#include "platform/archive/byte_file.h"
#include "platform/archive/file_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::archive;
  MemoryFile executable(data, size);
  const ArchiveReading reading = read_archive(executable);
  if (reading.state != ArchiveState::present) return 0;
  // Room for the largest member the format allows, and the input buffer.
  static platform::Arena arena((8u << 20));
  for (const ArchiveEntry& entry : reading.directory.entries) {
    std::string error;
    const platform::LoadedFile file = load_archive_member(executable, entry, entry.name_view(), arena, error);
    if (file.data != nullptr) arena.release_last();
    find_entry(reading.directory, entry.name_view());
  }
  return 0;
}
