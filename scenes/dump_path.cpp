// The generated tables as bytes for zephyra --dump.
#include "scenes/fire_palette.h"
#include "scenes/path_tables.h"

namespace scenes {

std::optional<std::vector<std::uint8_t>> path_dump_bytes(std::string_view name) {
  // Each buffer is exactly the table's size, so a generator writing past its end shows up at once
  // under the address sanitizer.
  if (name == "pair_path") {
    std::vector<std::uint8_t> bytes(pair_path_b.end());
    build_pair_path(bytes.data());
    return bytes;
  }
  if (name == "light_path") {
    std::vector<std::uint8_t> bytes(light_path.end());
    build_light_path(bytes.data(), engine::build_cos_table());
    return bytes;
  }
  if (name == "trio_path") {
    std::vector<std::uint8_t> bytes(trio_path.end());
    build_trio_path(bytes.data());
    return bytes;
  }
  if (name == "skull_path") {
    std::vector<std::uint8_t> bytes(skull_path_b.end());
    build_skull_path(bytes.data());
    return bytes;
  }
  if (name == "surface_path") {
    std::vector<std::uint8_t> bytes(surface_path.end());
    build_surface_path(bytes.data(), engine::build_cos_table());
    return bytes;
  }
  if (name == "fire_palette") {
    std::vector<std::uint8_t> bytes(palette_bytes);
    build_fire_palette(bytes.data());
    return bytes;
  }
  return std::nullopt;
}

const std::vector<std::string_view>& path_dump_names() {
  static const std::vector<std::string_view> names = {"pair_path",  "light_path",   "trio_path",
                                                      "skull_path", "surface_path", "fire_palette"};
  return names;
}

}  // namespace scenes
