/*
 * Loads files by name, from the archive behind the executable named in the environment block or
 * from a folder on disk, and turns failures into one-line messages. FileSource::open keeps the
 * executable's path and directory; each load then takes one of the two routes and opens the file
 * it needs afresh. On both routes the packed header is read first and load_packed takes over from
 * there, while load_plain handles disk files without a packed signature.
 */
#include "platform/archive/file_source.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/archive/byte_file.h"
#include "platform/archive/load_packed.h"
#include "platform/archive/packed_file.h"

namespace platform::archive {

namespace {

constexpr std::size_t message_name_limit = 128;

std::string upper_case(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string upper_message_name(std::string_view name) {
  // find returns npos for a character that is absent, so min passes over it. "save$1.dat" is shown
  // as SAVE.
  const std::size_t end = std::min({name.find('\0'), name.find('$'), message_name_limit, name.size()});
  return upper_case(name.substr(0, end));
}

std::string damaged_message(std::string_view name, const std::string& detail) {
  return "    \xFE File Damaged : " + upper_message_name(name) + " (" + detail + ")";
}

std::string no_memory_message(std::string_view name, const std::string& detail) {
  return "    \xFE Not Enough Memory : " + upper_message_name(name) + " (" + detail + ")";
}

// Success leaves error as it was; each problem sets it and returns a default LoadedFile.
LoadedFile report(const LoadResult& result, std::string_view name, std::string& error) {
  switch (result.problem) {
    case LoadProblem::none: return result.file;
    case LoadProblem::unreadable: error = not_found_message(name); break;
    case LoadProblem::damaged: error = damaged_message(name, result.detail); break;
    case LoadProblem::no_memory: error = no_memory_message(name, result.detail); break;
  }
  return {};
}

// DOS file names ignore case; files brought from elsewhere may be named in either.
std::string disk_path(const std::string& folder, const std::string& name) {
  const std::filesystem::path exact = folder.empty() ? std::filesystem::path(name) : std::filesystem::path(folder) / name;
  std::error_code error;
  // An exact match wins. A name with a slash skips the search, which compares bare file names
  // within one folder.
  if (std::filesystem::exists(exact, error) || name.find('/') != std::string::npos) return exact.string();
  const std::string wanted = upper_case(name);
  std::filesystem::directory_iterator item(folder.empty() ? "." : folder, error);
  for (; !error && item != std::filesystem::directory_iterator(); item.increment(error))
    if (upper_case(item->path().filename().string()) == wanted) return item->path().string();
  // With no match, or a folder that cannot be listed, the exact path goes back, so opening it
  // fails and the file is reported as not found.
  return exact.string();
}

}  // namespace

std::string program_path(const std::vector<std::uint8_t>& block) {
  // Walked string by string rather than by looking for the first byte 1: an environment string
  // holding that byte must not change which file is opened.
  std::size_t at = 0;
  // The block holds environment strings, each ended by a zero, then an empty string, a 16-bit
  // count with its low byte first, and the path. For "A=B", 0, 0, 1, 0, "C:\X" the walk stops at
  // 4, the count is at 5 and 6, and the path starts at 7.
  while (at < block.size() && block[at] != 0) {
    while (at < block.size() && block[at] != 0) ++at;
    ++at;
  }
  // An unterminated last string leaves at beyond the block, and the length test catches that
  // before the count is read.
  if (at + 3 > block.size() || block[at + 1] + 256 * block[at + 2] == 0) return {};
  std::string path;
  for (std::size_t i = at + 3; i < block.size() && block[i] != 0; ++i) path += static_cast<char>(block[i]);
  return path;
}

LoadedFile load_archive_member(ByteFile& executable, const ArchiveEntry& entry, std::string_view name, Arena& arena,
                               std::string& error) {
  std::uint8_t header_bytes[packed_header_bytes];
  if (!executable.read_at(entry.member_offset, header_bytes, packed_header_bytes)) {
    error = not_found_message(name);
    return {};
  }
  const PackedFile header = read_packed_header(header_bytes);
  // Every member is packed, so anything else is damage, never a plain file.
  if (!header.signature_is(archive_signature)) {
    error = damaged_message(name, "its archive member has no packed-file signature");
    return {};
  }
  if (!header.fixed_parts_intact) {
    error = damaged_message(name, "its archive member's header is damaged");
    return {};
  }
  // The member's size is recorded in both its header and the directory, and the two must agree.
  // The 64-bit sum keeps a huge stream_bytes from wrapping into a match.
  if (packed_header_bytes + static_cast<std::uint64_t>(header.stream_bytes) != entry.member_bytes) {
    error = damaged_message(name, "its archive member does not match its directory entry");
    return {};
  }
  const std::uint64_t member_end = static_cast<std::uint64_t>(entry.member_offset) + entry.member_bytes;
  return report(load_packed(executable, entry.member_offset, member_end, header, arena, name), name, error);
}

std::string not_found_message(std::string_view name) { return "    \xFE File Not Found : " + upper_message_name(name); }

FileSource FileSource::open(const std::vector<std::uint8_t>& environment_block, const std::string& data_dir,
                            std::string& error) {
  FileSource source;
  source.data_dir_ = data_dir;
  // A data folder takes the place of the archive, which is then not looked for. The returned bool
  // is dropped here; a failure shows in error.
  if (data_dir.empty()) source.open_archive(program_path(environment_block), error);
  return source;
}

bool FileSource::open_archive(const std::string& executable_path, std::string& error) {
  executable_path_ = executable_path;
  const std::unique_ptr<DiskFile> executable = DiskFile::open(executable_path);
  if (!executable) {
    // The host's path as it is: upper-cased it would name a file that does not exist.
    error = "    \xFE File Not Found : " + executable_path;
    return false;
  }
  ArchiveReading reading = read_archive(*executable);
  if (reading.state == ArchiveState::damaged) {
    error = "    \xFE Archive Damaged : " + executable_path + " (" + reading.problem + ")";
    return false;
  }
  // An executable without an archive still counts as success; load then reads from disk.
  has_archive_ = reading.state == ArchiveState::present;
  directory_ = std::move(reading.directory);
  return true;
}

LoadedFile FileSource::load(std::string_view name, Arena& arena, std::string& error) const {
  name = name.substr(0, name.find('\0'));
  return has_archive_ ? load_from_archive(name, arena, error) : load_from_disk(name, arena, error);
}

LoadedFile FileSource::load_from_archive(std::string_view name, Arena& arena, std::string& error) const {
  const ArchiveEntry* entry = find_entry(directory_, name);
  // Stays null both for an unknown name and for an executable that no longer opens, so one test
  // covers both.
  const std::unique_ptr<DiskFile> executable = entry != nullptr ? DiskFile::open(executable_path_) : nullptr;
  if (!executable) {
    error = not_found_message(name);
    return {};
  }
  return load_archive_member(*executable, *entry, name, arena, error);
}

LoadedFile FileSource::load_from_disk(std::string_view name, Arena& arena, std::string& error) const {
  const std::unique_ptr<DiskFile> file = DiskFile::open(disk_path(data_dir_, std::string(name)));
  if (!file) {
    error = not_found_message(name);
    return {};
  }
  std::uint8_t header_bytes[packed_header_bytes];
  // A file too short for a header is no error: like one without the signature, it falls through to
  // load_plain.
  if (file->size() >= packed_header_bytes && file->read_at(0, header_bytes, packed_header_bytes)) {
    const PackedFile header = read_packed_header(header_bytes);
    if (header.signature_is(disk_signature))
      return report(load_packed(*file, 0, file->size(), header, arena, name), name, error);
  }
  return report(load_plain(*file, arena, name), name, error);
}

}  // namespace platform::archive
