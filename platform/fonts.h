// Our two bitmap fonts, 8 pixels wide: 8x16 for the text screen, 8x8 for text drawn into a
// graphics mode. Each font covers all 256 code page 437 bytes: the printable ASCII range, the
// small square 0xFE, the shades, blocks and single-line box glyphs, and a hollow box for the rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int glyph_width = 8;

struct BitmapFont {
  int height = 0;                     // rows per glyph
  const std::uint8_t* bits = nullptr;  // 256 glyphs of `height` rows; bit 7 is the leftmost pixel
  const std::uint8_t* glyph(std::uint8_t code) const { return bits + code * height; }
};

const BitmapFont& font_8x16();
const BitmapFont& font_8x8();

namespace font_art {

// One glyph as drawn in the source: `height` rows of 8 characters, '#' ink and '.' paper.
struct Glyph {
  std::uint8_t code;
  const char* rows;
};

// Ink of the arms of a box-drawing glyph, from the centre of the cell to its edges.
struct BoxGlyph {
  std::uint8_t code;
  bool left, right, up, down;
};

// The box-drawing glyphs both fonts build from arms rather than art.
inline constexpr BoxGlyph box_glyphs[] = {
    {0xB3, false, false, true, true},   // │
    {0xB4, true, false, true, true},    // ┤
    {0xBF, true, false, false, true},   // ┐
    {0xC0, false, true, true, false},   // └
    {0xC1, true, true, true, false},    // ┴
    {0xC2, true, true, false, true},    // ┬
    {0xC3, false, true, true, true},    // ├
    {0xC4, true, true, false, false},   // ─
    {0xC5, true, true, true, true},     // ┼
    {0xD9, true, false, true, false},   // ┘
    {0xDA, false, true, false, true},   // ┌
};

// Builds the 256-glyph table at compile time. A row that is not 8 characters of '#' and '.', or
// a code drawn twice, stops the build (a throw in a constant expression does not compile).
template <int Height, std::size_t ArtCount>
constexpr std::array<std::uint8_t, 256 * Height> build_font(const Glyph (&art)[ArtCount],
                                                             const char* missing_glyph) {
  std::array<std::uint8_t, 256 * Height> bits{};
  std::array<bool, 256> drawn{};

  auto parse = [&bits](std::uint8_t code, const char* rows) {
    for (int r = 0; r < Height; ++r) {
      std::uint8_t row = 0;
      for (int x = 0; x < glyph_width; ++x) {
        const char c = rows[r * glyph_width + x];
        if (c != '#' && c != '.') throw "glyph rows are 8 characters of '#' and '.'";
        if (c == '#') row = static_cast<std::uint8_t>(row | (0x80 >> x));
      }
      bits[code * Height + r] = row;
    }
    if (rows[Height * glyph_width] != '\0') throw "glyph has too many rows";
  };

  for (int code = 0; code < 256; ++code) parse(static_cast<std::uint8_t>(code), missing_glyph);

  // Lines run through the pixel right of and below the centre, so that arms meet at one point and
  // glyphs side by side join into one line.
  constexpr int centre_x = 3;
  constexpr int centre_y = Height / 2 - 1;
  for (const BoxGlyph& box : box_glyphs) {
    std::uint8_t* glyph = &bits[box.code * Height];
    for (int r = 0; r < Height; ++r) glyph[r] = 0;
    const std::uint8_t column_bit = static_cast<std::uint8_t>(0x80 >> centre_x);
    std::uint8_t across = 0;
    if (box.left) across = static_cast<std::uint8_t>(across | (0xFF << (glyph_width - 1 - centre_x)));
    if (box.right) across = static_cast<std::uint8_t>(across | (0xFF >> centre_x));
    glyph[centre_y] = across;
    for (int r = 0; r < Height; ++r) {
      if ((box.up && r <= centre_y) || (box.down && r >= centre_y)) {
        glyph[r] = static_cast<std::uint8_t>(glyph[r] | column_bit);
      }
    }
    drawn[box.code] = true;
  }

  // Shades and blocks fill the cell edge to edge so that they tile without seams.
  for (int r = 0; r < Height; ++r) {
    const bool even = r % 2 == 0;
    const bool upper = r < Height / 2;
    const int fills[][2] = {
        {0xB0, even ? 0x88 : 0x22},  // ░
        {0xB1, even ? 0xAA : 0x55},  // ▒
        {0xB2, even ? 0x77 : 0xDD},  // ▓
        {0xDB, 0xFF},                // █
        {0xDC, upper ? 0x00 : 0xFF},  // ▄
        {0xDD, 0xF0},                // ▌
        {0xDE, 0x0F},                // ▐
        {0xDF, upper ? 0xFF : 0x00},  // ▀
    };
    for (const auto& fill : fills) {
      bits[fill[0] * Height + r] = static_cast<std::uint8_t>(fill[1]);
      drawn[fill[0]] = true;
    }
  }

  for (const Glyph& g : art) {
    if (drawn[g.code]) throw "glyph drawn twice";
    drawn[g.code] = true;
    parse(g.code, g.rows);
  }
  return bits;
}

}  // namespace font_art
}  // namespace platform
