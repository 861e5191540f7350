// The text screen as the video BIOS keeps it: 80x25 cells of character and attribute and one
// cursor, written by DOS output through the BIOS teletype. In text mode 3 the cells are what the
// monitor shows; in a graphics mode the teletype draws the characters into the frame instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/default_palettes.h"
#include "platform/fonts.h"

namespace platform {

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
// Light grey on black: what a mode set clears to and what a scroll brings in.
inline constexpr std::uint8_t default_text_attribute = 0x07;
// Mode 3 is shown as 640x400 pixels: 8x16 cells.
inline constexpr int text_image_width = text_columns * glyph_width;
inline constexpr int text_image_height = text_rows * 16;

// A cell of text memory. The attribute holds the foreground colour in bits 0 to 3, the
// background colour in bits 4 to 6, and the blink bit 7.
struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = default_text_attribute;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// The BIOS cursor position. Rows and columns past the screen may be set, as with the BIOS; each
// teletype treats them as its last row or column.
struct TextCursor {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

// A graphics mode's frame as the teletype draws into it: one byte per pixel, rows packed.
struct GraphicsFrame {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

class TextScreen {
 public:
  // What a mode set does: every cell blank in attribute 7, the cursor home.
  void clear();

  // Teletype output in text mode. Printable bytes are written at the cursor, keeping the cell's
  // attribute, and move it on, to the next row after column 79; "\n" moves down a row, "\r" to
  // column 0, backspace one column left (without erasing), tab to the next multiple of 8 columns;
  // the bell is not drawn. Moving down from the last row scrolls the screen up by one.
  void put(std::uint8_t c);
  void put(std::string_view text);

  // Teletype output in a graphics mode: the same cursor moves over the frame's grid of cells
  // (width / 8 columns, height / font.height rows). A printable byte fills its cell, ink in
  // `colour` and the rest 0 as the BIOS does; scrolling moves the frame up by one cell row and
  // clears the bottom one to 0. Nothing is drawn into a frame smaller than one cell.
  void put_graphics(std::uint8_t c, const GraphicsFrame& frame, std::uint8_t colour = 7,
                    const BitmapFont& font = font_8x8());

  void set_cursor(std::uint8_t row, std::uint8_t column) { cursor_ = {row, column}; }
  TextCursor cursor() const { return cursor_; }

  // Direct access to text memory (row 0..24, column 0..79; others are ignored or read blank).
  TextCell cell(int row, int column) const;
  void set_cell(int row, int column, TextCell cell);
  // The characters of one row, 80 bytes.
  std::string row_text(int row) const;

  // Draws mode 3's screen as 640x400 pixels whose values are DAC entries (each text colour through
  // text_colour_dac_entries), so that the DAC decides what the colours look like. With
  // `show_cursor`, the cursor cell's scan lines 13 and 14 show in its foreground colour. The blink
  // bit is drawn as steady text.
  void render(std::vector<std::uint8_t>& pixels, bool show_cursor = false) const;

 private:
  // The grid the cursor moves on: text mode's 80x25 or a graphics frame's cells.
  struct Grid {
    int columns;
    int rows;
  };
  // The teletype's cursor rules, shared by both modes: `draw(row, column, c)` puts a printable
  // byte into its cell and `scroll()` moves the grid up by one row.
  template <typename Draw, typename Scroll>
  void teletype_on(std::uint8_t c, Grid grid, Draw draw, Scroll scroll);
  void scroll_text_up();

  std::array<TextCell, text_columns * text_rows> cells_{};
  TextCursor cursor_{};
};

// Draws one character into cell (row, column) of a graphics frame of width x height pixels, ink in
// `colour` and the rest of the cell 0. A cell that does not lie wholly inside the frame is skipped.
void draw_graphics_char(std::uint8_t* frame, int width, int height, int row, int column, std::uint8_t c,
                        std::uint8_t colour, const BitmapFont& font = font_8x8());

// One code page 437 byte as UTF-8 for a terminal: printable ASCII as itself, the line control
// bytes (bell, backspace, tab, line feed, carriage return) as themselves, and every other byte as
// the symbol the screen shows for it ("■" for 0xFE, a space for 0).
const char* cp437_to_utf8(std::uint8_t byte);

}  // namespace platform
