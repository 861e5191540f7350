// Small executables with archives for the archive tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/archive/archive_builder.h"
#include "platform/integer.h"

namespace archive_test {

// The smallest ELF file the image check accepts: a 64-bit header and one empty section record,
// 128 bytes of program image.
inline std::vector<std::uint8_t> tiny_elf_image() {
  std::vector<std::uint8_t> image(128, 0);
  image[0] = 0x7F;
  image[1] = 'E';
  image[2] = 'L';
  image[3] = 'F';
  image[4] = 2;  // 64-bit
  image[5] = 1;  // little-endian
  platform::store_u32(image.data() + 0x28, 64);  // section table at 64
  platform::store_u16(image.data() + 0x3A, 64);  // record size
  platform::store_u16(image.data() + 0x3C, 1);   // one record
  return image;
}

inline std::vector<std::uint8_t> executable_with(const std::vector<platform::archive::ArchiveMember>& members) {
  std::vector<std::uint8_t> out;
  std::string error;
  if (!platform::archive::build_archive(tiny_elf_image(), members, out, error)) return {};
  return out;
}

inline std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A DOS environment block: the strings, the empty string, the word 1, the program's path.
inline std::vector<std::uint8_t> environment_for(const std::string& program, const std::vector<std::string>& strings = {}) {
  std::vector<std::uint8_t> block;
  for (const std::string& s : strings) {
    block.insert(block.end(), s.begin(), s.end());
    block.push_back(0);
  }
  block.insert(block.end(), {0, 1, 0});
  block.insert(block.end(), program.begin(), program.end());
  block.push_back(0);
  return block;
}

}  // namespace archive_test
