// Small helpers shared by the test files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A fresh empty folder under the build tree for one test's files.
std::string scratch_dir(const std::string& name);

// Writes bytes as the whole of the file at path (a picture, a module, an archive for a test).
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The whole of the file at path; empty when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path);

}  // namespace test_support
