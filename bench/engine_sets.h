// The object sets the 3D scenes draw, posed as the scenes pose them, with the scenes' real maps:
// what the frame benchmarks time and what the engine's several-lane tests draw.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/backgrounds.h"
#include "display/colorix.h"
#include "engine/engine.h"
#include "engine/math_tables.h"

namespace engine_sets {

// Every map slot the sets use, filled as the scenes fill them, from the pictures in a data folder.
struct SceneMaps {
  explicit SceneMaps(const std::string& data_dir)
      : skull(picture(data_dir, "skullmap.scf")),
        eyes(picture(data_dir, "eyemap.scf")),
        surface(picture(data_dir, "surfmap.scf")),
        stars(picture(data_dir, "star_map.scf")),
        relief(picture(data_dir, "map.scf")),
        backdrop(picture(data_dir, "fond1.scf")) {
    engine::build_radial_light_maps(radial.data(), radial_high.data());
    engine::build_banded_light_map(banded.data());
    std::vector<std::uint8_t> height(engine::height_map_bytes);
    engine::compute_bump_maps(pixels(relief), relief.data() + display::colorix_palette_offset, height.data(),
                      bump_columns.data(), bump_rows.data());
    for (std::uint32_t i = 0; i < engine::map_bytes; ++i)
      pixels(surface)[i] = static_cast<std::uint8_t>(pixels(surface)[i] + display::background_colour_base);
  }

  std::vector<std::uint8_t> skull, eyes, surface, stars, relief, backdrop;
  std::vector<std::uint8_t> radial = map(), radial_high = map(), banded = map(), bump_columns = map(),
                            bump_rows = map();

  static std::uint8_t* pixels(std::vector<std::uint8_t>& file) { return file.data() + display::colorix_pixels_offset; }

 private:
  static std::vector<std::uint8_t> map() { return std::vector<std::uint8_t>(engine::map_bytes); }
  static std::vector<std::uint8_t> picture(const std::string& data_dir, const char* name) {
    const std::string path = data_dir + "/" + name;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < display::colorix_file_bytes(512, 512)) throw std::runtime_error(path + " is missing or short");
    return file;
  }
};

// The sets as the scenes draw them: the skull with its eyes, the surface machine with its stars
// (mode 5 of it is drawn by no scene: a stress pose), each of the trio alone, and the pair.
enum class Set { skull, surface, trio_first, trio_second, trio_third, pair };

struct SetCase {
  Set set;
  std::uint16_t mode;
  const char* name;
  bool drawn_by_demo;
};

inline constexpr SetCase demo_sets[] = {
    {Set::skull, 4, "skull 7-9", true},        {Set::surface, 4, "surface 11-16", true},
    {Set::trio_first, 5, "trio 2", true},      {Set::trio_second, 4, "trio 3", true},
    {Set::trio_third, 4, "trio 4", true},      {Set::pair, 2, "pair 0-1", true},
    {Set::surface, 5, "surface 11-16 (stress)", false},
};

// The skull between its two eyes, all three half a turn about y, as the skull scene shows them.
inline void set_up_skull(engine::Engine& e, SceneMaps& maps) {
  e.maps = {SceneMaps::pixels(maps.skull), maps.banded.data(), maps.radial_high.data(), SceneMaps::pixels(maps.eyes),
            maps.radial.data(), maps.bump_columns.data(), maps.bump_rows.data()};
  for (int k : {8, 9}) {
    e.face_style[static_cast<std::size_t>(k)] = 2;
    apply_face_style(e, k);
    scale_object(e, k, 7, true);
  }
  e.first_object = 7, e.last_object = 9;
  e.view_distance = 150;
  e.poses[7] = {0, 0, 0, 160, 512, 0};
  e.poses[8] = {4000, 1500, -6500, 0, 512, 0};
  e.poses[9] = {-4000, 1500, -6500, 0, 512, 0};
}

// The machine's two parts from surfmap's colours alone and the four stars, at the surface scene's
// start poses and its working distance.
inline void set_up_surface(engine::Engine& e, SceneMaps& maps) {
  e.maps = {SceneMaps::pixels(maps.stars), maps.radial.data(), SceneMaps::pixels(maps.surface), nullptr,
            maps.banded.data(), maps.bump_columns.data(), maps.bump_rows.data()};
  for (int k : {11, 12}) {
    e.face_style[static_cast<std::size_t>(k)] = 3;
    apply_face_style(e, k);
  }
  e.first_object = 11, e.last_object = 16;
  e.view_distance = 200;
  e.poses[11] = {1500, -1750, 2500, 256, 256, 0};
  e.poses[12] = {-1500, 0, -11000, 256, 256, 0};
  e.poses[13] = {0, 32700, 0, 0, 0, 0};
  e.poses[14] = {0, -32700, 0, 0, 0, 0};
  e.poses[15] = {-32700, 0, 0, 0, 0, 0};
  e.poses[16] = {32700, 0, 0, 0, 0, 0};
}

// One of the trio alone at the middle of the screen, turned part way, on the relief picture with
// its bump maps and the banded light map, as the trio scene draws them.
inline void set_up_trio(engine::Engine& e, SceneMaps& maps, int k) {
  e.maps = {SceneMaps::pixels(maps.relief), maps.banded.data(), maps.radial_high.data(), nullptr,
            maps.radial.data(), maps.bump_columns.data(), maps.bump_rows.data()};
  e.first_object = k, e.last_object = k;
  e.view_distance = 200;
  e.poses[static_cast<std::size_t>(k)] = {0, 0, 0, 100, 200, 300};
}

// The pair scene's two objects wearing the light maps, the second a quarter turn about x.
inline void set_up_pair(engine::Engine& e, SceneMaps& maps) {
  e.maps = {maps.radial.data(), maps.radial.data(), maps.radial_high.data(), nullptr, nullptr, nullptr, nullptr};
  e.face_style[1] = 2;
  apply_face_style(e, 1);
  e.first_object = 0, e.last_object = 1;
  e.view_distance = 150;
  e.poses[0] = {0, 0, 0, 128, 0, 0};
  e.poses[1] = {0, 0, 0, 256, 300, 0};
}

// A fresh engine's set, mode and frame geometry; the frame buffer is the caller's to attach.
inline void set_up(engine::Engine& e, SceneMaps& maps, const SetCase& c, int resolution_choice) {
  switch (c.set) {
    case Set::skull: set_up_skull(e, maps); break;
    case Set::surface: set_up_surface(e, maps); break;
    case Set::trio_first: set_up_trio(e, maps, 2); break;
    case Set::trio_second: set_up_trio(e, maps, 3); break;
    case Set::trio_third: set_up_trio(e, maps, 4); break;
    case Set::pair: set_up_pair(e, maps); break;
  }
  build_bump_texels(e);
  select_objects(e);
  e.render_mode = c.mode;
  e.geometry = engine::geometry_for_choice(resolution_choice);
}

// A frame size as the benchmarks name it, e.g. "1280x1024".
inline std::string size_name(const engine::PublishedGeometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height);
}

// The background: the 512x512 picture repeated over the frame.
inline std::vector<std::uint8_t> tiled_background(SceneMaps& maps, const engine::PublishedGeometry& g) {
  std::vector<std::uint8_t> background(static_cast<std::size_t>(g.width) * g.height);
  const std::uint8_t* picture = SceneMaps::pixels(maps.backdrop);
  for (std::size_t row = 0; row < g.height; ++row)
    for (std::size_t column = 0; column < g.width; ++column)
      background[row * g.width + column] = picture[(row % 512) * 512 + column % 512];
  return background;
}

}  // namespace engine_sets
