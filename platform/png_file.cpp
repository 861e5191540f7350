/*
 * Moves RGB pictures between memory and PNG files through libpng, writing row by row and reading
 * with its simplified interface. Both ways report failure by returning false with the path and a
 * reason in error.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

bool write_png(const std::string& path, const RgbImage& image, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = path + ": out of memory";
    return false;
  }
  // libpng reports a write error by jumping back here with a nonzero value, so this must come
  // before the calls that write.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = path + ": cannot write the picture";
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool read_png(const std::string& path, RgbImage& image, std::string& error) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    error = path + ": " + reader.message;
    return false;
  }
  reader.format = PNG_FORMAT_RGB;
  // From here on the caller's image is overwritten, even if the read then fails.
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  // The size macro reads the format set above. With no background given below, libpng blends
  // transparent pixels onto what the buffer holds, so the zeros make them black.
  image.rgb.assign(PNG_IMAGE_SIZE(reader), 0);
  if (!png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr)) {
    error = path + ": " + reader.message;
    png_image_free(&reader);
    return false;
  }
  return true;
}

}  // namespace platform
