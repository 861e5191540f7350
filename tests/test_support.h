// Small helpers shared by the test files.
#pragma once

#include <string>

namespace test_support {

// A fresh empty folder under the build tree for one test's files.
std::string scratch_dir(const std::string& name);

}  // namespace test_support
