/*
 * Composes a snapshot into 32-bit pixels and unpacks them to RGB bytes. save_shot writes that
 * picture at its own size, while shaped_picture returns it stretched to the shape screen_aspect
 * gives.
 */
#include "platform/screen_shot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/video_canvas.h"

namespace platform {

RgbImage snapshot_picture(const ScreenSnapshot& snapshot) {
  std::vector<std::uint32_t> pixels;
  compose_screen(snapshot, pixels);
  RgbImage image{snapshot.width, snapshot.height, {}};
  image.rgb.reserve(pixels.size() * 3);
  // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
  for (std::uint32_t p : pixels) {
    image.rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    image.rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    image.rgb.push_back(static_cast<std::uint8_t>(p));
  }
  return image;
}

RgbImage shaped_picture(const ScreenSnapshot& snapshot, bool aspect_correction) {
  RgbImage plain = snapshot_picture(snapshot);
  int aw = 0, ah = 0;
  screen_aspect(snapshot.width, snapshot.height, aspect_correction, aw, ah);
  const long long w = snapshot.width, h = snapshot.height;
  RgbImage shaped{plain.width, plain.height, {}};
  // Cross products compare the shapes without fractions, and only the side that falls short grows.
  // At 4:3, 320x200 gives 960 > 800, so the height is 960 / 4 = 240; 1280x1024 gives 3840 < 4096,
  // so the width is 4096 / 3 = 1365.
  if (w * ah > h * aw) shaped.height = static_cast<int>(w * ah / aw);
  else shaped.width = static_cast<int>(h * aw / ah);
  if (shaped.width == plain.width && shaped.height == plain.height) return plain;
  shaped.rgb.resize(static_cast<std::size_t>(shaped.width) * shaped.height * 3);
  std::uint8_t* out = shaped.rgb.data();
  // From 200 rows to 240, rows 2 and 3 both read source row 2, and row 239 reads 479 * 200 / 480 =
  // 199, the last one.
  for (long long y = 0; y < shaped.height; ++y) {
    // Each pixel takes the one under its centre.
    const long long sy = (2 * y + 1) * h / (2LL * shaped.height);
    for (long long x = 0; x < shaped.width; ++x) {
      const long long sx = (2 * x + 1) * w / (2LL * shaped.width);
      const std::uint8_t* p = plain.rgb.data() + (sy * w + sx) * 3;
      out = std::copy_n(p, 3, out);
    }
  }
  return shaped;
}

bool save_shot(const ScreenSnapshot& snapshot, const std::string& folder, MachineTime at, std::string& error) {
  // Zero width means nothing to save, which counts as success without a file.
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
