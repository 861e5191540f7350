// Loading one file into a new arena block: a PackedFile unpacked through a 32 KB input buffer, or
// a plain file read whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/arena.h"
#include "platform/archive/byte_file.h"
#include "platform/archive/packed_file.h"

namespace platform::archive {

enum class LoadProblem { none, unreadable, damaged, no_memory };

struct LoadResult {
  LoadedFile file;
  LoadProblem problem = LoadProblem::none;
  std::string detail;  // for damaged and no_memory: a phrase for the message
};

// The PackedFile at `offset`, which must end by `limit`; its stream is checked against the
// header's CRC and lengths. The file's block is labelled `label`; on failure the arena is left as
// it was.
LoadResult load_packed(ByteFile& file, std::uint64_t offset, std::uint64_t limit, const PackedFile& header,
                       Arena& arena, std::string_view label);

// The whole file, as it is.
LoadResult load_plain(ByteFile& file, Arena& arena, std::string_view label);

}  // namespace platform::archive
