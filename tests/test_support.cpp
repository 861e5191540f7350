/*
 * Gives tests their scratch folders under the build tree and reads and writes whole files as raw
 * bytes.
 */
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test_support {

std::string scratch_dir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(ZEPHYRA_BINARY_DIR) / "test-scratch" / name;
  // Clears what an earlier run left, and does nothing if the folder is missing. Two tests that
  // share a name would delete each other's files.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace test_support
