// forge's entry points for pictures: write every picture into the data folder.
#include <cstdio>
#include <exception>
#include <string>

#include "display/colorix.h"
#include "tools/forge/forge.h"
#include "tools/forge/pictures/pictures.h"

namespace forge {

namespace pictures {

// Each picture carries its own file name, but the order here still has to match picture_slots.
std::vector<Picture> make_all() {
  std::vector<Picture> all;
  all.push_back(make_menu());
  all.push_back(make_title_group());
  all.push_back(make_title_demo());
  all.push_back(make_harbour());
  all.push_back(make_logo_relief());
  all.push_back(make_plates());
  all.push_back(make_cloud_background());
  all.push_back(make_wind());
  all.push_back(make_skull_map());
  all.push_back(make_eye_map());
  all.push_back(make_stone_background());
  all.push_back(make_chrome_map());
  all.push_back(make_star_map());
  all.push_back(make_greetings());
  all.push_back(make_credits());
  return all;
}

}  // namespace pictures

// Makes all the pictures before opening a file, so an exception while making them leaves the
// folder as it was. Writing stops at the first failure and returns 1; files already written stay.
// The folder must exist, since fopen does not create it.
int make_pictures(const std::string& out_dir) {
  std::vector<pictures::Picture> all;
  try {
    all = pictures::make_all();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "forge: cannot make the pictures: %s\n", e.what());
    return 1;
  }
  for (const pictures::Picture& p : all) {
    const std::vector<std::uint8_t> bytes = display::write_colorix(
        static_cast<std::uint16_t>(p.width), static_cast<std::uint16_t>(p.height), p.palette, p.pixels);
    const std::string path = out_dir + "/" + p.name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      std::fprintf(stderr, "forge: cannot write %s\n", path.c_str());
      return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, because fclose comes first in the test. Its
    // result counts too: buffered bytes may reach the disk only here, so a full disk can show up
    // this late.
    if (std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "forge: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace forge
