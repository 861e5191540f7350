// ColoRIX VGA pictures: "RIX3", width, height, palette type 0xAF, storage 0, a 768-byte palette of
// 6-bit components at byte 10 and plain 8-bit pixels at byte 778, rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace display {

inline constexpr std::uint32_t colorix_palette_offset = 10;
inline constexpr std::uint32_t colorix_pixels_offset = 778;

constexpr std::uint32_t colorix_file_bytes(std::uint32_t width, std::uint32_t height) {
  return colorix_pixels_offset + width * height;
}

// A picture file held whole in one arena block. The program reads none of its header fields:
// every use addresses the palette and the pixels at their fixed offsets, with the size it needs.
struct ColorixPicture {
  std::uint8_t* file = nullptr;
  std::uint32_t bytes = 0;  // the file's length, not the block's rounded size

  std::uint8_t* palette() const { return file + colorix_palette_offset; }
  std::uint8_t* pixels() const { return file + colorix_pixels_offset; }
};

// A whole picture file. `palette` holds 768 components (0..63), `pixels` width * height indices.
std::vector<std::uint8_t> write_colorix(std::uint16_t width, std::uint16_t height,
                                        const std::vector<std::uint8_t>& palette,
                                        const std::vector<std::uint8_t>& pixels);

}  // namespace display
