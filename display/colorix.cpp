/*
 * Builds a picture file in memory, checking both input sizes first so that the copies to fixed
 * offsets stay inside it.
 */
#include "display/colorix.h"

#include <algorithm>
#include <stdexcept>

namespace display {

std::vector<std::uint8_t> write_colorix(std::uint16_t width, std::uint16_t height,
                                        const std::vector<std::uint8_t>& palette,
                                        const std::vector<std::uint8_t>& pixels) {
  // Widening before the multiplication matters: 65535 * 65535 overflows int.
  if (palette.size() != 768 || pixels.size() != static_cast<std::size_t>(width) * height)
    throw std::invalid_argument("write_colorix: palette must be 768 bytes and pixels width*height");
  std::vector<std::uint8_t> file(colorix_file_bytes(width, height));
  file[0] = 'R'; file[1] = 'I'; file[2] = 'X'; file[3] = '3';
  // Low byte first: a width of 640 (0x0280) is stored as 0x80, 0x02.
  file[4] = static_cast<std::uint8_t>(width); file[5] = static_cast<std::uint8_t>(width >> 8);
  file[6] = static_cast<std::uint8_t>(height); file[7] = static_cast<std::uint8_t>(height >> 8);
  file[8] = 0xAF;
  file[9] = 0;
  // Components above 63 are stored as 63.
  for (std::size_t i = 0; i < 768; ++i) file[colorix_palette_offset + i] = std::min<std::uint8_t>(palette[i], 63);
  std::copy(pixels.begin(), pixels.end(), file.begin() + colorix_pixels_offset);
  return file;
}

}  // namespace display
