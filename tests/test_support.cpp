#include "test_support.h"

#include <filesystem>

namespace test_support {

std::string scratch_dir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(ZEPHYRA_BINARY_DIR) / "test-scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace test_support
