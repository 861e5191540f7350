// The demo's fifteen pictures, each made by its own function in its own file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/forge/pictures/image.h"

namespace forge::pictures {

Picture make_menu();              // menu3.sci: title and the five resolution lines
Picture make_title_group();       // txt1.scf: the group presents
Picture make_title_demo();        // txt2.scf: the demo's name
Picture make_harbour();           // gfx1.scf: the harbour at night
Picture make_wind();              // gfx2.scf: the west wind
Picture make_greetings();         // thanks.scf
Picture make_credits();           // staf.scf
Picture make_plates();            // map.scf: riveted plates, brightness is height
Picture make_star_map();          // star_map.scf: gold with radial streaks
Picture make_skull_map();         // skullmap.scf: bone, eight colours
Picture make_eye_map();           // eyemap.scf: iris and pupil, eight colours
// The index eyemap's pupil is drawn with (its colour is entry 0's): see eye_map.cpp.
inline constexpr std::uint8_t eye_pupil_index = 160;
Picture make_chrome_map();        // surfmap.scf: a chrome reflection
Picture make_stone_background();  // fond1.scf: deep red stone
Picture make_cloud_background();  // fond2.scf: blue clouds
Picture make_logo_relief();       // gfx1b.scx: heights of the embossed logo

// Every picture's file name and size, in the order the demo first loads them.
struct PictureSlot {
  const char* name;
  int width, height;
};
inline constexpr PictureSlot picture_slots[] = {
    {"menu3.sci", 320, 200},    {"txt1.scf", 640, 480},     {"txt2.scf", 640, 480},     {"gfx1.scf", 640, 480},
    {"gfx1b.scx", 322, 202},    {"map.scf", 512, 512},      {"fond2.scf", 512, 512},    {"gfx2.scf", 640, 480},
    {"skullmap.scf", 512, 512}, {"eyemap.scf", 512, 512},   {"fond1.scf", 512, 512},    {"surfmap.scf", 512, 512},
    {"star_map.scf", 512, 512}, {"thanks.scf", 640, 480},   {"staf.scf", 640, 480},
};

// All fifteen, in the order of `picture_slots`.
std::vector<Picture> make_all();

}  // namespace forge::pictures
