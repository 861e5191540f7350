#include "platform/screen_shot.h"

#include <cstdio>
#include <filesystem>

namespace platform {

RgbImage snapshot_picture(const ScreenSnapshot& snapshot) {
  std::vector<std::uint32_t> pixels;
  compose_screen(snapshot, pixels);
  RgbImage image{snapshot.width, snapshot.height, {}};
  image.rgb.reserve(pixels.size() * 3);
  for (std::uint32_t p : pixels) {
    image.rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    image.rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    image.rgb.push_back(static_cast<std::uint8_t>(p));
  }
  return image;
}

bool save_shot(const ScreenSnapshot& snapshot, const std::string& folder, MachineTime at, std::string& error) {
  if (snapshot.width == 0) return true;
  const std::string name = "shot-" + std::to_string(at * 1000 / pit_clock_hz) + ".png";
  const std::string path = (std::filesystem::path(folder) / name).string();
  return write_png(path, snapshot_picture(snapshot), error);
}

std::string dated_shot_name(const std::tm& local, MachineTime at) {
  char date[32];
  std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
  return "shot-" + std::string(date) + "-" + std::to_string(at * 1000 / pit_clock_hz) + ".png";
}

}  // namespace platform
