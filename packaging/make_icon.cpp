// Draws the desktop icon from the demo's own art: a ball lit through the fire palette on a night
// sky, with the Z of the text screen's font across it. Run at build time: make_icon OUT.png SIZE
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fonts.h"
#include "platform/png_file.h"
#include "scenes/path_tables.h"

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

std::uint8_t dac_to_8bit(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

void put(platform::RgbImage& image, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void draw_sky(platform::RgbImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      put(image, x, y, Rgb{4, 6, static_cast<std::uint8_t>(24 + 40 * y / image.height)});
}

// A ball lit from the upper left: diffuse light and a highlight pick the fire palette's entry,
// whose first half runs from black through red and orange to white.
void draw_ball(platform::RgbImage& image, const std::vector<std::uint8_t>& fire) {
  const double centre = image.width / 2.0, radius = image.width * 0.42;
  const double lx = -0.5, ly = -0.6, lz = 0.62;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double nx = (x + 0.5 - centre) / radius, ny = (y + 0.5 - centre) / radius;
      const double d2 = nx * nx + ny * ny;
      if (d2 > 1.0) continue;
      const double nz = std::sqrt(1.0 - d2);
      const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
      const double light = std::min(1.0, 0.12 + 0.75 * diffuse + 0.4 * std::pow(diffuse, 24));
      const std::size_t entry = static_cast<std::size_t>(light * 127);
      put(image, x, y, Rgb{dac_to_8bit(fire[entry * 3]), dac_to_8bit(fire[entry * 3 + 1]), dac_to_8bit(fire[entry * 3 + 2])});
    }
  }
}

// The glyph scaled up, with a shadow down and to the right so that it reads on the bright side.
void draw_letter(platform::RgbImage& image, std::uint8_t code) {
  const platform::BitmapFont& font = platform::font_8x16();
  const int scale = std::max(1, image.height / 2 / font.height);
  const int left = (image.width - platform::glyph_width * scale) / 2;
  const int top = (image.height - font.height * scale) / 2;
  const int shadow = std::max(1, scale / 2);
  for (const bool is_shadow : {true, false}) {
    const Rgb colour = is_shadow ? Rgb{0, 0, 0} : Rgb{240, 244, 255};
    const int offset = is_shadow ? shadow : 0;
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < platform::glyph_width; ++column) {
        if (!(font.glyph(code)[row] & (0x80 >> column))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            put(image, left + column * scale + dx + offset, top + row * scale + dy + offset, colour);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon OUT.png SIZE\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "make_icon: SIZE is 16 to 1024 pixels\n");
    return 2;
  }
  const std::optional<std::vector<std::uint8_t>> fire = scenes::path_dump_bytes("fire_palette");
  if (!fire || fire->size() < 128 * 3) {
    std::fprintf(stderr, "make_icon: no fire palette\n");
    return 1;
  }
  platform::RgbImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
  draw_sky(image);
  draw_ball(image, *fire);
  draw_letter(image, 'Z');
  std::string error;
  if (!platform::write_png(argv[1], image, error)) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
