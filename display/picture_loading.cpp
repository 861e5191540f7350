#include "display/picture_loading.h"

#include <string>

namespace display {

namespace {

// "    ■ GFX1.SCF : a 640x480 picture needs 307978 bytes, the file has 1000", in the style of the
// loader's own "File Not Found" line, as a DOS text.
std::string short_picture_message(std::string_view name, std::uint32_t needed, std::uint32_t held,
                                  std::uint16_t width, std::uint16_t height) {
  std::string text = "    \xFE ";
  for (char c : name) text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  text += " : a " + std::to_string(width) + "x" + std::to_string(height) + " picture needs " +
          std::to_string(needed) + " bytes, the file has " + std::to_string(held) + "\n\r$";
  return text;
}

}  // namespace

ColorixPicture as_picture(platform::Machine& machine, std::string_view name, const platform::LoadedFile& file,
                          std::uint16_t width, std::uint16_t height) {
  const std::uint32_t needed = colorix_file_bytes(width, height);
  if (file.bytes < needed) machine.fatal_error(short_picture_message(name, needed, file.bytes, width, height));
  return ColorixPicture{file.data, file.bytes};
}

ColorixPicture load_picture(platform::Machine& machine, std::string_view name, std::uint16_t width,
                            std::uint16_t height) {
  return as_picture(machine, name, machine.load_file(name), width, height);
}

}  // namespace display
