// The engine's tables and maps as raw little-endian bytes, for people who study them and for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/mesh.h"

namespace engine {

// "cos_table" (1024 signed 32-bit), "radial_light_map", "radial_light_map_high", "banded_light_map"
// (262144 bytes each), "mesh" (the store in its stored layout; empty while the build carries none).
// Nothing for any other name, nor for the bump maps, which need a picture (below).
std::optional<std::vector<std::uint8_t>> table_bytes(std::string_view name);
// "bump_column_map" or "bump_row_map" of a 512x512 texture and its palette's base colours.
std::optional<std::vector<std::uint8_t>> bump_map_bytes(std::string_view name, const std::uint8_t* texture,
                                                        const std::uint8_t* base_colours);
// The names table_bytes and bump_map_bytes know, for a --help or an error message.
const std::vector<std::string_view>& table_names();

}  // namespace engine
