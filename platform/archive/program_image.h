// Where the program image of an executable ends, so that bytes appended behind it can be told
// apart from the program itself.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/archive/byte_file.h"

namespace platform::archive {

// The end of the ELF image (headers, segments, sections and their tables), or nothing when the
// file is no little-endian ELF file. The result may lie beyond the file's end if it is cut short.
std::optional<std::uint64_t> elf_image_bytes(ByteFile& file);

}  // namespace platform::archive
