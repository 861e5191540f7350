#include "engine/table_dump.h"

#include "engine/math_tables.h"
#include "platform/integer.h"

namespace engine {

std::optional<std::vector<std::uint8_t>> table_bytes(std::string_view name) {
  if (name == "cos_table") {
    const CosTable table = build_cos_table();
    std::vector<std::uint8_t> bytes(table.size() * 4);
    for (std::size_t i = 0; i < table.size(); ++i) platform::store_u32(&bytes[4 * i], static_cast<std::uint32_t>(table[i]));
    return bytes;
  }
  if (name == "radial_light_map" || name == "radial_light_map_high") {
    std::vector<std::uint8_t> low(map_bytes), high(map_bytes);
    build_radial_light_maps(low.data(), high.data());
    return name == "radial_light_map" ? low : high;
  }
  if (name == "banded_light_map") {
    std::vector<std::uint8_t> map(map_bytes);
    build_banded_light_map(map.data());
    return map;
  }
  if (name == "mesh") {
    const Mesh mesh = built_in_mesh();
    if (mesh.positions.size() != stored_vertex_count) return std::vector<std::uint8_t>{};
    return stored_layout(mesh);
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> bump_map_bytes(std::string_view name, const std::uint8_t* texture,
                                                        const std::uint8_t* base_colours) {
  if (name != "bump_column_map" && name != "bump_row_map") return std::nullopt;
  std::vector<std::uint8_t> column_map(map_bytes), row_map(map_bytes), height(height_map_bytes);
  compute_bump_maps(texture, base_colours, height.data(), column_map.data(), row_map.data());
  return name == "bump_column_map" ? column_map : row_map;
}

const std::vector<std::string_view>& table_names() {
  static const std::vector<std::string_view> names = {"cos_table",        "radial_light_map", "radial_light_map_high",
                                                      "banded_light_map", "bump_column_map",  "bump_row_map",
                                                      "mesh"};
  return names;
}

}  // namespace engine
