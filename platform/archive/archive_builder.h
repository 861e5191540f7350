// Building the appended archive: program image, packed members, header, scrambled directory and
// trailer. Used by the tools; the demo only reads archives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/byte_file.h"
#include "platform/archive/pack_stream.h"

namespace platform::archive {

struct ArchiveMember {
  std::string name;  // as stored: DOS 8.3, upper case
  std::vector<std::uint8_t> bytes;  // unpacked
};

// The stored form of a file name: 1 to 8 characters, optionally a dot and 1 to 3 more, printable,
// without path separators; a to z upper-cased. Nothing when the name does not fit.
std::optional<std::string> archive_name(std::string_view file_name);

// The bytes of the program itself: an ELF file's image, else everything before an archive already
// appended, else the whole file. Rebuilding from it never stacks a second archive on the first.
std::uint64_t program_image_bytes(ByteFile& executable);

// The whole executable. Fails with a one-line reason for names that do not fit or repeat, too many
// members, a member too long for the format or an executable beyond 4 GB.
bool build_archive(const std::vector<std::uint8_t>& image, const std::vector<ArchiveMember>& members,
                   std::vector<std::uint8_t>& out, std::string& error, const PackOptions& options = {});

}  // namespace platform::archive
