/*
 * Works out how far an ELF file's own content reaches, as the furthest of the file header, the two
 * tables and the file ranges their records name. elf_image_bytes picks the field layout from the
 * class byte, then runs table_end over the program headers and over the section headers.
 */
#include "platform/archive/program_image.h"

#include <algorithm>
#include <array>

#include "platform/integer.h"

namespace platform::archive {

namespace {

std::uint64_t load_u64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(load_u32(p)) | (static_cast<std::uint64_t>(load_u32(p + 4)) << 32);
}

// Field positions of the two ELF classes.
struct ElfLayout {
  // True for the 64-bit class, whose offsets and sizes take 8 bytes instead of 4. The entry sizes
  // and counts are 16-bit in both classes.
  bool wide;
  unsigned phoff, shoff, phentsize, phnum, shentsize, shnum;
  unsigned p_offset, p_filesz, sh_type, sh_offset, sh_size;
};
constexpr ElfLayout elf32 = {false, 0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30, 0x04, 0x10, 0x04, 0x10, 0x14};
constexpr ElfLayout elf64 = {true, 0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C, 0x08, 0x20, 0x04, 0x18, 0x20};
constexpr std::uint32_t section_without_bytes = 8;  // SHT_NOBITS: .bss and the like

std::uint64_t word(const ElfLayout& layout, const std::uint8_t* p) { return layout.wide ? load_u64(p) : load_u32(p); }

// A table's end, and the furthest end of the file ranges its records describe.
std::uint64_t table_end(ByteFile& file, const ElfLayout& layout, std::uint64_t offset, unsigned entry_bytes,
                        unsigned count, bool sections) {
  // The table itself counts even if its records can't be used: 13 entries of 56 bytes at offset 64
  // end at 792.
  std::uint64_t end = offset + static_cast<std::uint64_t>(entry_bytes) * count;
  std::array<std::uint8_t, 64> record{};
  // A record must reach past the last field read from it: 40 bytes for either 64-bit table, 24 for
  // a 32-bit section, 20 for a 32-bit segment. It must also fit the record buffer.
  const unsigned needed = sections ? layout.sh_size + (layout.wide ? 8 : 4) : layout.p_filesz + (layout.wide ? 8 : 4);
  if (entry_bytes < needed || entry_bytes > record.size()) return end;
  for (unsigned i = 0; i < count; ++i) {
    if (!file.read_at(offset + static_cast<std::uint64_t>(i) * entry_bytes, record.data(), entry_bytes)) break;
    std::uint64_t start = 0;
    std::uint64_t bytes = 0;
    if (sections) {
      // Such a section has a size but no bytes in the file; counting it could move the end into
      // the data appended behind the image.
      if (load_u32(record.data() + layout.sh_type) == section_without_bytes) continue;
      start = word(layout, record.data() + layout.sh_offset);
      bytes = word(layout, record.data() + layout.sh_size);
    } else {
      start = word(layout, record.data() + layout.p_offset);
      bytes = word(layout, record.data() + layout.p_filesz);
    }
    // Records pointing beyond any real file are damage, not image; they must not wrap the sum.
    if (start > (1ull << 48) || bytes > (1ull << 48)) continue;
    end = std::max(end, start + bytes);
  }
  return end;
}

}  // namespace

std::optional<std::uint64_t> elf_image_bytes(ByteFile& file) {
  std::array<std::uint8_t, 64> header{};
  // The 32-bit header is 52 bytes, enough to check the magic, byte order and class; the 64-bit one
  // is read again at its full 64.
  if (!file.read_at(0, header.data(), 52)) return std::nullopt;
  if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return std::nullopt;
  if (header[5] != 1) return std::nullopt;  // big-endian
  const ElfLayout* layout = header[4] == 2 ? &elf64 : header[4] == 1 ? &elf32 : nullptr;
  if (layout == nullptr) return std::nullopt;
  if (layout->wide && !file.read_at(0, header.data(), 64)) return std::nullopt;

  const std::uint64_t phoff = word(*layout, header.data() + layout->phoff);
  const std::uint64_t shoff = word(*layout, header.data() + layout->shoff);
  // With this bound, adding a table's size, at most 65535 * 65535, can't wrap.
  if (phoff > (1ull << 48) || shoff > (1ull << 48)) return std::nullopt;
  // The header is the least an image can be, so a file with empty tables at offset 0 ends here.
  std::uint64_t end = layout->wide ? 64 : 52;
  end = std::max(end, table_end(file, *layout, phoff, load_u16(header.data() + layout->phentsize),
                                load_u16(header.data() + layout->phnum), false));
  end = std::max(end, table_end(file, *layout, shoff, load_u16(header.data() + layout->shentsize),
                                load_u16(header.data() + layout->shnum), true));
  return end;
}

}  // namespace platform::archive
