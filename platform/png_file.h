// Writing 8-bit RGB pictures as PNG files, and reading them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
};

// False (with a message) when the file cannot be written.
bool write_png(const std::string& path, const RgbImage& image, std::string& error);
// Any PNG, converted to 8-bit RGB; false (with a message) when it cannot be read.
bool read_png(const std::string& path, RgbImage& image, std::string& error);

}  // namespace platform
