// Any bytes as a data file in a --data folder, found by name whatever its case: it loads (a plain
// file as it is, a packed one to its unpacked length), or it is refused with one line and the
// arena left as it was.
//
// Input: one byte picking the name the demo asks for and whether the file is stored under another
// name; one byte of case flips for the stored name's first characters; then the file's contents.
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/arena.h"
#include "platform/archive/file_source.h"
#include "platform/archive/packed_file.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

constexpr std::array<std::string_view, 4> demo_names = {"gfx1.scf", "menu3.sci", "gfx1b.scx", "morceau1.mxm"};

std::string stored_name(std::string_view name, std::uint8_t case_flips) {
  std::string stored(name);
  for (std::size_t i = 0; i < stored.size() && i < 8; ++i)
    if ((case_flips >> i) & 1) stored[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(stored[i])));
  return stored;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::archive;
  if (size < 2) return 0;
  static const fuzz_support::ScratchFolder folder;
  // Larger than any picture or module; a packed header asking for more is refused for memory.
  static platform::Arena arena(1u << 20);

  const std::string_view wanted = demo_names[data[0] % demo_names.size()];
  const bool stored_elsewhere = (data[0] & 0x80) != 0;
  const std::uint8_t* contents = data + 2;
  const std::size_t contents_bytes = size - 2;
  folder.clear();
  folder.write(stored_name(stored_elsewhere ? "other.dat" : wanted, data[1]), contents, contents_bytes);

  std::string error;
  const FileSource source = FileSource::open({}, folder.path().string(), error);
  if (!error.empty()) std::abort();
  const std::size_t blocks = arena.blocks().size();
  const platform::LoadedFile file = source.load(wanted, arena, error);
  if (file.data == nullptr) {
    if (error.empty() || error.find('\n') != std::string::npos || arena.blocks().size() != blocks) std::abort();
    return 0;
  }
  if (!error.empty() || stored_elsewhere || arena.blocks().size() != blocks + 1) std::abort();
  const bool packed = contents_bytes >= packed_header_bytes && read_packed_header(contents).signature_is(disk_signature);
  if (packed ? file.bytes != read_packed_header(contents).unpacked_bytes
             : file.bytes != contents_bytes || std::memcmp(file.data, contents, contents_bytes) != 0)
    std::abort();
  arena.release_last();
  return 0;
}
