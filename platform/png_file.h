// Writing 8-bit RGB pictures as PNG files.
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

}  // namespace platform
