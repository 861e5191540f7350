/*
 * Builds an executable with an archive behind it, and finds where the program part of such a file
 * ends. build_archive checks the names first, packs the members on several threads, then appends
 * them, the header, the scrambled directory and the trailer to a copy of the program image.
 * Offsets are taken from the size of the growing output, so the order of the appends is what makes
 * the directory and trailer right.
 */
#include "platform/archive/archive_builder.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "platform/archive/archive_directory.h"
#include "platform/archive/packed_file.h"
#include "platform/archive/program_image.h"
#include "platform/integer.h"

namespace platform::archive {

std::optional<std::string> archive_name(std::string_view file_name) {
  const std::size_t dot = file_name.find('.');
  const std::size_t base = dot == std::string_view::npos ? file_name.size() : dot;
  const std::size_t extension = dot == std::string_view::npos ? 0 : file_name.size() - dot - 1;
  // "readme.txt" gives base 6 and extension 3 and passes. "README" passes without a dot, but
  // "README." is refused because a dot needs something after it.
  if (base == 0 || base > 8 || (dot != std::string_view::npos && (extension == 0 || extension > 3))) return std::nullopt;
  std::string stored;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    const auto c = static_cast<unsigned char>(file_name[i]);
    // The length test lets "A.B.C" through as base 1 and extension 3; its second dot is refused
    // here.
    if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '/' || c == ':' || (c == '.' && i != dot)) return std::nullopt;
    stored += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  }
  return stored;
}

std::uint64_t program_image_bytes(ByteFile& executable) {
  if (const std::optional<std::uint64_t> image = elf_image_bytes(executable))
    return std::min(*image, executable.size());
  const ArchiveReading reading = read_archive(executable);
  if (reading.state != ArchiveState::present) return executable.size();
  // Starting from the header offset covers an archive with no entries, and taking the minimum does
  // not rely on entries being in file order.
  std::uint64_t start = reading.directory.header_offset;
  for (const ArchiveEntry& entry : reading.directory.entries) start = std::min<std::uint64_t>(start, entry.member_offset);
  return start;
}

bool build_archive(const std::vector<std::uint8_t>& image, const std::vector<ArchiveMember>& members,
                   std::vector<std::uint8_t>& out, std::string& error, const PackOptions& options) {
  if (members.size() > max_archive_entries) {
    error = std::to_string(members.size()) + " files, more than the archive's " + std::to_string(max_archive_entries);
    return false;
  }
  std::set<std::string> names;
  for (const ArchiveMember& member : members) {
    if (archive_name(member.name) != member.name) {
      error = member.name + ": not an upper-case DOS 8.3 name";
      return false;
    }
    if (!names.insert(member.name).second) {
      error = member.name + ": the name appears twice";
      return false;
    }
  }

  // Members pack independently, so each gets a thread of its own while threads are free.
  std::vector<std::vector<std::uint8_t>> packed(members.size());
  // Char rather than bool: vector<bool> packs its flags together, and threads writing neighbouring
  // flags would race.
  std::vector<char> fits(members.size(), 0);
  std::atomic<std::size_t> next{0};
  auto pack_members = [&] {
    // Each index is handed out once and its result lands at that index, so the output does not
    // depend on which thread finishes first.
    for (std::size_t i = next++; i < members.size(); i = next++)
      fits[i] = pack_file(members[i].bytes.data(), members[i].bytes.size(), archive_signature, packed[i], options);
  };
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0. The calling thread packs too, so 3 members on 8 cores start
  // two extra threads.
  const std::size_t helpers = std::min<std::size_t>(members.size(), std::max(1u, std::thread::hardware_concurrency()));
  for (std::size_t i = 1; i < helpers; ++i) workers.emplace_back(pack_members);
  pack_members();
  for (std::thread& worker : workers) worker.join();

  out = image;
  std::vector<ArchiveEntry> entries;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ArchiveMember& member = members[i];
    if (!fits[i]) {
      error = member.name + ": " + std::to_string(member.bytes.size()) + " bytes, too long for a packed file";
      return false;
    }
    ArchiveEntry entry;
    // The longest 8.3 name fills all 12 bytes; a shorter one leaves the zeros that the reader
    // insists on.
    std::copy(member.name.begin(), member.name.end(), entry.name.begin());
    entry.member_offset = static_cast<std::uint32_t>(out.size());
    entry.member_bytes = static_cast<std::uint32_t>(packed[i].size());
    entries.push_back(entry);
    out.insert(out.end(), packed[i].begin(), packed[i].end());
    // Keeps room for what still follows: 20 bytes for each entry plus 24 for header and trailer,
    // so 64 bytes with two members.
    if (out.size() > 0xFFFFFFFFu - archive_header_bytes - members.size() * archive_entry_bytes - archive_trailer_bytes) {
      error = "the executable would pass 4 GB, beyond the trailer's reach";
      return false;
    }
  }

  const auto header_offset = static_cast<std::uint32_t>(out.size());
  const auto header = write_archive_header(ArchiveHeader{static_cast<std::uint8_t>(entries.size())});
  out.insert(out.end(), header.begin(), header.end());
  std::vector<std::uint8_t> directory;
  for (const ArchiveEntry& entry : entries) {
    const auto bytes = write_archive_entry(entry);
    directory.insert(directory.end(), bytes.begin(), bytes.end());
  }
  // One call covers the whole directory, because the key runs on from one entry into the next.
  scramble_directory(directory.data(), directory.size());
  out.insert(out.end(), directory.begin(), directory.end());
  std::uint8_t trailer[archive_trailer_bytes];
  store_u32(trailer, header_offset);
  out.insert(out.end(), trailer, trailer + archive_trailer_bytes);
  return true;
}

}  // namespace platform::archive
