/*
 * Converts the archive's header and directory to and from bytes, and finds them in an executable.
 * read_archive works from the end of the file: the trailer locates the header, the header gives
 * the entry count, and that count must account for the bytes up to the trailer before the
 * directory is read, unscrambled and checked. The result is a checked directory, no archive, or
 * damage with a reason. find_entry then searches a directory by name.
 */
#include "platform/archive/archive_directory.h"

#include <algorithm>
#include <cstring>

#include "platform/archive/packed_file.h"
#include "platform/archive/program_image.h"
#include "platform/integer.h"

namespace platform::archive {

namespace {

// The key sequence: start value, then per byte rotate left, exclusive-or, add (mod 256). Stored
// executables depend on these four values; they never change.
constexpr std::uint8_t scramble_start = 0x6E;
constexpr int scramble_rotate = 3;
constexpr std::uint8_t scramble_xor = 0xB1;
constexpr std::uint8_t scramble_add = 0x4F;

constexpr std::array<std::uint8_t, 4> header_signature = {'E', 'O', 'S', 0};

// Control characters become '?', since name_is_well_formed looks at zeros alone and a damaged name
// could otherwise break up the one-line message.
std::string entry_label(const ArchiveEntry& entry) {
  std::string label;
  for (char c : entry.name_view()) label += (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) ? c : '?';
  return label.empty() ? std::string("(no name)") : label;
}

// The name is its bytes up to the first zero; any byte after that zero must be zero too.
bool name_is_well_formed(const ArchiveEntry& entry) {
  const std::size_t length = entry.name_view().size();
  if (length == 0) return false;
  for (std::size_t i = length; i < entry_name_bytes; ++i)
    if (entry.name[i] != 0) return false;
  return true;
}

std::string check_entries(const ArchiveDirectory& directory) {
  for (const ArchiveEntry& entry : directory.entries) {
    if (!name_is_well_formed(entry)) return "its directory holds a malformed name";
    // Summed in 64 bits, because two large 32-bit values would wrap to a small end and pass the
    // check. A member may end exactly where the header begins.
    const std::uint64_t end = static_cast<std::uint64_t>(entry.member_offset) + entry.member_bytes;
    if (entry.member_bytes < packed_header_bytes || end > directory.header_offset)
      return "its directory places " + entry_label(entry) + " outside the archive";
  }
  return {};
}

ArchiveReading damaged(std::string problem) {
  ArchiveReading reading;
  reading.state = ArchiveState::damaged;
  reading.problem = std::move(problem);
  return reading;
}

// With no archive header where the trailer points: an ELF program with bytes behind its image
// had an archive that is now cut short or damaged; anything else simply carries none.
ArchiveReading without_header(ByteFile& executable) {
  const std::optional<std::uint64_t> image = elf_image_bytes(executable);
  if (image && *image < executable.size()) return damaged("the archive behind the program is cut short or damaged");
  return {};
}

}  // namespace

// The view points into this entry's own bytes, so it must not outlive the entry. With no zero
// among the 12 bytes, the search stops at the end and the view covers them all.
std::string_view ArchiveEntry::name_view() const {
  const char* end = std::find(name.begin(), name.end(), '\0');
  return std::string_view(name.data(), static_cast<std::size_t>(end - name.begin()));
}

void scramble_directory(std::uint8_t* bytes, std::size_t count) {
  unsigned key = scramble_start;
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ key);
    // From the start value 0x6E, rotating left by 3 gives 0x73, the exclusive-or gives 0xC2 and
    // the addition 0x111, cut to 0x11. So the first byte is combined with 0x6E and the second with
    // 0x11.
    key = ((key << scramble_rotate) | (key >> (8 - scramble_rotate))) & 0xFF;
    key = ((key ^ scramble_xor) + scramble_add) & 0xFF;
  }
}

std::array<std::uint8_t, archive_header_bytes> write_archive_header(const ArchiveHeader& header) {
  std::array<std::uint8_t, archive_header_bytes> bytes{};
  std::copy(header_signature.begin(), header_signature.end(), bytes.begin());
  // Bytes 5 to 19 stay zero from the initialisation; read_archive takes anything else there for
  // damage.
  bytes[4] = header.entry_count;
  return bytes;
}

std::array<std::uint8_t, archive_entry_bytes> write_archive_entry(const ArchiveEntry& entry) {
  std::array<std::uint8_t, archive_entry_bytes> bytes{};
  std::memcpy(bytes.data(), entry.name.data(), entry_name_bytes);
  store_u32(bytes.data() + 12, entry.member_bytes);
  store_u32(bytes.data() + 16, entry.member_offset);
  return bytes;
}

ArchiveEntry read_archive_entry(const std::uint8_t* bytes) {
  ArchiveEntry entry;
  std::memcpy(entry.name.data(), bytes, entry_name_bytes);
  entry.member_bytes = load_u32(bytes + 12);
  entry.member_offset = load_u32(bytes + 16);
  return entry;
}

ArchiveReading read_archive(ByteFile& executable) {
  const std::uint64_t size = executable.size();
  std::array<std::uint8_t, archive_header_bytes> header{};
  // This also keeps the subtractions below from wrapping: past this line trailer_offset is at
  // least 20.
  if (size < archive_header_bytes + archive_trailer_bytes) return without_header(executable);
  const std::uint64_t trailer_offset = size - archive_trailer_bytes;
  if (!executable.read_at(trailer_offset, header.data(), archive_trailer_bytes)) return damaged("it cannot be read");
  const std::uint32_t header_offset = load_u32(header.data());
  if (header_offset > trailer_offset - archive_header_bytes) return without_header(executable);
  if (!executable.read_at(header_offset, header.data(), archive_header_bytes)) return damaged("it cannot be read");
  // The last four bytes of a file without an archive can point anywhere inside it, so a missing
  // signature alone does not prove damage.
  if (!std::equal(header_signature.begin(), header_signature.end(), header.begin())) return without_header(executable);

  // The reserved bytes are ours to write, always zero; anything else there is damage.
  if (std::any_of(header.begin() + 5, header.end(), [](std::uint8_t b) { return b != 0; }))
    return damaged("its archive header is damaged");
  const std::size_t count = header[4];
  if (count > max_archive_entries)
    return damaged("its directory has " + std::to_string(count) + " entries, more than " +
                   std::to_string(max_archive_entries));
  // The fit must be exact: a header at 1000 with 2 entries needs 1000 + 20 + 40 = 1060, so the
  // trailer starts at 1060 and the file is 1064 bytes long.
  if (header_offset + archive_header_bytes + count * archive_entry_bytes != trailer_offset)
    return damaged("its directory does not fit between the archive header and the trailer");

  std::vector<std::uint8_t> bytes(count * archive_entry_bytes);
  if (!executable.read_at(header_offset + archive_header_bytes, bytes.data(), bytes.size()))
    return damaged("it cannot be read");
  scramble_directory(bytes.data(), bytes.size());

  ArchiveReading reading;
  reading.state = ArchiveState::present;
  reading.directory.header_offset = header_offset;
  for (std::size_t i = 0; i < count; ++i)
    reading.directory.entries.push_back(read_archive_entry(bytes.data() + i * archive_entry_bytes));
  // One bad entry rejects the whole archive, and damaged() starts from a fresh reading, so no
  // partly valid directory is handed out.
  std::string problem = check_entries(reading.directory);
  if (!problem.empty()) return damaged(std::move(problem));
  return reading;
}

const ArchiveEntry* find_entry(const ArchiveDirectory& directory, std::string_view name) {
  // "C:\GAME\intro.dat" is looked up as INTRO.DAT; a forward slash is no separator here and stays
  // in the name. The pointer returned leads into directory.entries and holds until that vector
  // changes.
  name = name.substr(0, name.find('\0'));
  const std::size_t cut = name.find_last_of("\\:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string wanted(name);
  for (char& c : wanted)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const ArchiveEntry& entry : directory.entries)
    if (entry.name_view() == wanted) return &entry;
  return nullptr;
}

}  // namespace platform::archive
