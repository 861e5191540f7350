// The archive appended to the executable: members, then a 20-byte ArchiveHeader ("EOS", 0, entry
// count, 15 zero bytes), the directory of 20-byte ArchiveEntry records stored scrambled, and a
// 4-byte trailer giving the header's file offset. Offsets are absolute file positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/byte_file.h"

namespace platform::archive {

inline constexpr std::uint32_t archive_header_bytes = 20;
inline constexpr std::uint32_t archive_entry_bytes = 20;
inline constexpr std::uint32_t archive_trailer_bytes = 4;
// The loader's directory buffer has room for 64 entries.
inline constexpr std::size_t max_archive_entries = 64;
inline constexpr std::size_t entry_name_bytes = 12;

struct ArchiveHeader {
  std::uint8_t entry_count = 0;
};

struct ArchiveEntry {
  // DOS 8.3 name in upper case, zero-padded; all 12 bytes used when it is 12 characters long.
  std::array<char, entry_name_bytes> name{};
  // The member's whole size, PackedFile header included: loading checks the member against it.
  std::uint32_t member_bytes = 0;
  std::uint32_t member_offset = 0;  // of the member's PackedFile header

  std::string_view name_view() const;
};

struct ArchiveDirectory {
  std::uint32_t header_offset = 0;
  std::vector<ArchiveEntry> entries;
};

// Scrambling and unscrambling are the same exclusive-or with one key sequence over the directory
// taken as one run of bytes.
void scramble_directory(std::uint8_t* bytes, std::size_t count);

std::array<std::uint8_t, archive_header_bytes> write_archive_header(const ArchiveHeader& header);
std::array<std::uint8_t, archive_entry_bytes> write_archive_entry(const ArchiveEntry& entry);
ArchiveEntry read_archive_entry(const std::uint8_t* bytes);

enum class ArchiveState { none, present, damaged };

struct ArchiveReading {
  ArchiveState state = ArchiveState::none;
  ArchiveDirectory directory;
  std::string problem;  // for damaged: what is wrong, as a phrase ("its directory ...")
};

// Finds the archive behind the program image and reads its directory. An executable whose
// program image is followed by bytes that are no intact archive (cut short, trailer or directory
// damaged) is reported damaged rather than taken for one without an archive.
ArchiveReading read_archive(ByteFile& executable);

// The directory lookup: the part of the name after its last backslash or colon, a to z upper-
// cased, compared with each entry's name in directory order; the first match wins.
const ArchiveEntry* find_entry(const ArchiveDirectory& directory, std::string_view name);

}  // namespace platform::archive
