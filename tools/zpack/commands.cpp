/*
 * Carries out the zpack commands on whole files held in memory. Listing and extracting share
 * read_archive_of, which loads the executable and finds its directory, and member_header, which
 * checks an entry against the header it points to. Extracting and unpacking meet in unpack_packed,
 * and the commands that produce files end in write_file. Helpers print their own message and pass
 * back an exit code, or fill in a problem text for the command to report with the file's name.
 */
#include "tools/zpack/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/arena.h"
#include "platform/archive/archive_builder.h"
#include "platform/archive/archive_directory.h"
#include "platform/archive/byte_file.h"
#include "platform/archive/load_packed.h"
#include "platform/archive/packed_file.h"
#include "platform/archive/unpack_stream.h"
#include "platform/user_file.h"

namespace zpack {

namespace fs = std::filesystem;
using namespace platform::archive;

namespace {

// Gives back 1 so that a command can report and leave in a single return statement.
int fail(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "zpack: %s: %s\n", path.c_str(), problem.c_str());
  return 1;
}

// A regular file (or a new name) is written beside the target and renamed over it, so that OUT
// may be an input and a failed run never leaves half a file behind; a device is written in
// place, never replaced or removed.
int write_file(const std::string& path, const std::vector<std::uint8_t>& bytes, const std::string& permissions_of = {}) {
  std::string error;
  if (platform::write_output_file(path, bytes, error, permissions_of)) return 0;
  std::fprintf(stderr, "zpack: cannot write %s\n", error.c_str());
  return 1;
}

// One PackedFile of `file` at `offset`, ending by `limit`, unpacked with the demo's own checks.
bool unpack_packed(ByteFile& file, std::uint64_t offset, std::uint64_t limit, std::vector<std::uint8_t>& out,
                   std::string& problem) {
  std::uint8_t header_bytes[packed_header_bytes];
  if (!file.read_at(offset, header_bytes, packed_header_bytes)) {
    problem = "the packed-file header is cut short";
    return false;
  }
  const PackedFile header = read_packed_header(header_bytes);
  // The arena has room for two blocks, the unpacked bytes and the input buffer. Each size is
  // rounded up to a granule on its own, because rounding just their sum could come out too small.
  platform::Arena arena(platform::round_to_granule(header.unpacked_bytes) + platform::round_to_granule(input_buffer_bytes));
  const LoadResult result = load_packed(file, offset, limit, header, arena, "member");
  if (result.problem != LoadProblem::none) {
    problem = result.problem == LoadProblem::unreadable ? "cannot be read" : result.detail;
    return false;
  }
  // The arena ends with this function, so the result is copied into the caller's vector first.
  out.assign(result.file.data, result.file.data + result.file.bytes);
  return true;
}

// On false the message is already printed and code holds the exit status, so callers return code
// as it is. On true, bytes holds the whole executable, and the directory's member offsets count
// from its start.
bool read_archive_of(const std::string& executable, std::vector<std::uint8_t>& bytes, ArchiveDirectory& directory,
                     int& code) {
  if (!read_whole_file(executable, bytes)) {
    code = fail(executable, "cannot be read");
    return false;
  }
  MemoryFile file(bytes);
  ArchiveReading reading = read_archive(file);
  if (reading.state != ArchiveState::present) {
    code = fail(executable, reading.state == ArchiveState::none ? "carries no archive" : reading.problem);
    return false;
  }
  directory = std::move(reading.directory);
  return true;
}

// Reads the packed header at the entry's offset and accepts it when the signature is the archive's
// and the sizes agree: header plus stream must equal the entry's member_bytes. The sum is taken in
// 64 bits, so a huge stream_bytes cannot wrap round to a small matching total.
bool member_header(ByteFile& file, const ArchiveEntry& entry, PackedFile& header) {
  std::uint8_t bytes[packed_header_bytes];
  if (!file.read_at(entry.member_offset, bytes, packed_header_bytes)) return false;
  header = read_packed_header(bytes);
  return header.signature_is(archive_signature) && packed_header_bytes + std::uint64_t{header.stream_bytes} == entry.member_bytes;
}

// A stored name as it may be shown: bytes outside printable ASCII become '?'.
std::string printable(std::string_view name) {
  std::string shown;
  for (char c : name) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  return shown;
}

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string lower(std::string_view name) {
  std::string result(name);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

bool collect_inputs(const std::vector<std::string>& inputs, std::vector<std::string>& files, int& code) {
  for (const std::string& input : inputs) {
    std::error_code error;
    // A path that does not exist is not a directory either, so it goes into the list as a file and
    // fails later, when build_executable tries to read it.
    if (!fs::is_directory(input, error)) {
      files.push_back(input);
      continue;
    }
    std::vector<std::string> found;
    for (const fs::directory_entry& item : fs::directory_iterator(input, error))
      if (item.is_regular_file(error)) found.push_back(item.path().string());
    if (error) {
      code = fail(input, "the folder cannot be read");
      return false;
    }
    // Directory iteration has no defined order; sorting makes the member order repeatable. The
    // sort covers one folder at a time, so the inputs themselves stay in command-line order.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return true;
}

}  // namespace

int list_archive(const std::string& executable) {
  std::vector<std::uint8_t> bytes;
  ArchiveDirectory directory;
  int code = 0;
  if (!read_archive_of(executable, bytes, directory, code)) return code;
  MemoryFile file(bytes);
  std::printf("%-12s %10s %10s %10s\n", "name", "packed", "unpacked", "offset");
  for (const ArchiveEntry& entry : directory.entries) {
    PackedFile header;
    const std::string name = printable(entry.name_view());
    // Rows already printed stay on standard output when a later member fails; the exit code tells
    // the caller that the list is incomplete.
    if (!member_header(file, entry, header)) return fail(executable, name + ": the member does not match its entry");
    std::printf("%-12s %10u %10u %10u\n", name.c_str(), entry.member_bytes, header.unpacked_bytes, entry.member_offset);
  }
  std::printf("%zu files\n", directory.entries.size());
  return 0;
}

int extract_archive(const std::string& executable, const std::string& folder) {
  std::vector<std::uint8_t> bytes;
  ArchiveDirectory directory;
  int code = 0;
  if (!read_archive_of(executable, bytes, directory, code)) return code;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(folder, "cannot make the folder");
  MemoryFile file(bytes);
  // Members are checked, unpacked and written one by one, so a bad member stops the run but leaves
  // the files written before it in DIR.
  for (const ArchiveEntry& entry : directory.entries) {
    const std::string name(entry.name_view());
    // The name becomes a path: only a plain DOS file name may, never one that climbs out of DIR.
    if (archive_name(name) != name) return fail(executable, printable(name) + ": not a DOS file name, not extracted");
    PackedFile header;
    if (!member_header(file, entry, header)) return fail(executable, name + ": the member does not match its entry");
    std::vector<std::uint8_t> unpacked;
    std::string problem;
    // The limit is the end of this member, its offset plus its length in 64 bits, so that
    // unpacking does not run on into the data that follows.
    if (!unpack_packed(file, entry.member_offset, std::uint64_t{entry.member_offset} + entry.member_bytes, unpacked, problem))
      return fail(executable, name + ": " + problem);
    // A member stored as INTRO.DAT is written as intro.dat.
    const std::string path = (fs::path(folder) / lower(name)).string();
    if (const int written = write_file(path, unpacked); written != 0) return written;
  }
  return 0;
}

int build_executable(const std::string& program, const std::string& out, const std::vector<std::string>& inputs) {
  std::vector<std::uint8_t> executable;
  if (!read_whole_file(program, executable)) return fail(program, "cannot be read");
  MemoryFile program_file(executable);
  // Cuts the program back to its own image, so building onto an executable that already carries an
  // archive replaces that archive instead of adding a second. The length is worked out before the
  // vector shrinks, and program_file is not used afterwards.
  executable.resize(static_cast<std::size_t>(program_image_bytes(program_file)));

  std::vector<std::string> files;
  int code = 0;
  if (!collect_inputs(inputs, files, code)) return code;
  std::vector<ArchiveMember> members;
  for (const std::string& path : files) {
    // The folder part is dropped before the name is converted, so files from different folders can
    // arrive here with the same name; build_archive receives them as they are.
    const std::optional<std::string> name = archive_name(fs::path(path).filename().string());
    if (!name) return fail(path, "the name does not fit the archive's DOS 8.3 form");
    ArchiveMember member{*name, {}};
    if (!read_whole_file(path, member.bytes)) return fail(path, "cannot be read");
    members.push_back(std::move(member));
  }
  std::vector<std::uint8_t> built;
  std::string problem;
  if (!build_archive(executable, members, built, problem)) return fail(out, problem);
  return write_file(out, built, program);
}

int pack_one(const std::string& in, const std::string& out, const PackOptions& options) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(in, bytes)) return fail(in, "cannot be read");
  std::vector<std::uint8_t> packed;
  if (!pack_file(bytes.data(), bytes.size(), disk_signature, packed, options))
    return fail(in, "too long for a packed file (4 MB at most)");
  return write_file(out, packed);
}

int unpack_one(const std::string& in, const std::string& out) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(in, bytes)) return fail(in, "cannot be read");
  // The length is tested first because read_packed_header is given a bare pointer and cannot tell
  // how many bytes lie behind it.
  if (bytes.size() < packed_header_bytes || !read_packed_header(bytes.data()).signature_is(disk_signature))
    return fail(in, "not a packed file (no \"dlz\" signature)");
  MemoryFile file(bytes);
  std::vector<std::uint8_t> unpacked;
  std::string problem;
  // A single packed file starts at offset 0 and may use the whole file, where an archive member is
  // held to its own range.
  if (!unpack_packed(file, 0, bytes.size(), unpacked, problem)) return fail(in, problem);
  return write_file(out, unpacked);
}

}  // namespace zpack
