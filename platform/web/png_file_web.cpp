// PNG files without libpng, which the browser build lacks: the picture goes into the zlib
// stream as stored (uncompressed) blocks, a valid PNG that any reader opens. Reading PNG files
// is for the native tools only.
#include <array>
#include <cstdio>
#include <algorithm>

#include "platform/png_file.h"

namespace platform {

namespace {

// Works a byte at a time from a table built on the first call. The value is inverted on the way in
// and out, so the result for one stretch of bytes, passed as crc, carries on over the next.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // The length counts the data alone, while the checksum covers the type as well, so start is
  // taken after the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// The rows, each behind filter byte 0, as a zlib stream of stored blocks.
std::vector<std::uint8_t> zlib_stored(const RgbImage& image) {
  std::vector<std::uint8_t> raw;
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  raw.reserve((stride + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
               image.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t at = 0;
  do {
    // A stored block's length has 16 bits, so longer data is split: 200 x 110 pixels make 601 *
    // 110 = 66110 bytes, a block of 65535 and a last one of 575, which begins with 1.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    // The length and then its complement, low byte first unlike put32: 575 gives 3F 02 C0 FD.
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 is taken over the rows, not the blocks around them. The remainder at each step keeps
  // both sums within 16 bits, so they fit one word.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, b << 16 | a);
  return z;
}

}  // namespace

bool write_png(const std::string& path, const RgbImage& image, std::string& error) {
  // zlib_stored copies height rows without checking, so a buffer of another size must stop here,
  // before the path is opened.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    error = path + ": the picture has no pixels or the wrong number of them";
    return false;
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(image.width));
  put32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib_stored(image));
  put_chunk(png, "IEND", {});
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // The last buffered bytes may fail only on closing; a null file then marks the failure. After a
  // short write the file is closed all the same.
  if (file && std::fclose(file) != 0) file = nullptr;
  if (!written || !file) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

bool read_png(const std::string& path, RgbImage&, std::string& error) {
  error = path + ": reading PNG files is for the native tools";
  return false;
}

}  // namespace platform
