/*
 * Prints bytes teletype-fashion, either into a stored grid of character cells or straight into a
 * graphics frame's pixels. Both ways go through teletype_on, which moves the one shared cursor and
 * calls back to draw a character or scroll. Text output changes only the stored cells, and their
 * pixels appear when render paints the whole grid; graphics output leaves the cells alone and
 * takes its frame, colour and font from the caller on each call. The cursor carries over between
 * the two, so it is clamped to whichever grid is in use.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;

constexpr int tab_width = 8;
// The scan lines of a 16-line cell the BIOS's default underline cursor covers.
constexpr int cursor_first_line = 13;
constexpr int cursor_last_line = 14;

// Both coordinates are tested because cells lie row after row: a column equal to text_columns
// would otherwise reach the first cell of the next row.
bool on_screen(int row, int column) { return row >= 0 && row < text_rows && column >= 0 && column < text_columns; }

}  // namespace

void TextScreen::clear() {
  cells_.fill(TextCell{});
  cursor_ = {};
}

// Works on local copies of the cursor and stores them at the end. The grid needs at least one row
// and one column, or the clamping would give -1.
template <typename Draw, typename Scroll>
void TextScreen::teletype_on(std::uint8_t c, Grid grid, Draw draw, Scroll scroll) {
  // A cursor set beyond the grid prints on its last row and column.
  int row = std::min<int>(cursor_.row, grid.rows - 1);
  int column = std::min<int>(cursor_.column, grid.columns - 1);
  // Keeps the column, so a line feed alone continues below the same place; a fresh line also needs
  // a carriage return.
  auto next_row = [&] {
    if (++row == grid.rows) {
      scroll();
      row = grid.rows - 1;
    }
  };

  switch (c) {
    case bell:
      break;
    case backspace:
      // Only moves the cursor: the character stays until overprinted, and column 0 never backs up
      // into the previous row.
      if (column > 0) --column;
      break;
    case line_feed:
      next_row();
      break;
    case carriage_return:
      column = 0;
      break;
    default:
      // Drawing comes before the wrap, so a scroll carries the new character up with its row. On a
      // 40 by 25 grid, a character at row 24, column 39 is drawn, the grid scrolls, and the cursor
      // ends at row 24, column 0.
      draw(row, column, c);
      if (++column == grid.columns) {
        column = 0;
        next_row();
      }
      break;
  }
  cursor_ = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

void TextScreen::put(std::uint8_t c) {
  // DOS console output expands a tab into spaces up to the next tab stop.
  if (c == tab) {
    // At least one space is printed: column 5 gets three, column 8 gets eight. A wrap to column 0
    // also ends the loop.
    do put(' ');
    while (cursor_.column % tab_width != 0);
    return;
  }
  // Only the character is replaced; the cell keeps the attribute it had.
  auto draw = [this](int row, int column, std::uint8_t byte) { cells_[row * text_columns + column].character = byte; };
  teletype_on(c, Grid{text_columns, text_rows}, draw, [this] { scroll_text_up(); });
}

void TextScreen::put(std::string_view text) {
  for (char c : text) put(static_cast<std::uint8_t>(c));
}

void TextScreen::put_graphics(std::uint8_t c, const GraphicsFrame& frame, std::uint8_t colour,
                              const BitmapFont& font) {
  // Division drops partial cells: a 320 by 200 frame with 8 by 16 glyphs holds 40 columns and 12
  // rows, with 8 lines left over.
  const Grid grid{frame.width / glyph_width, frame.height / font.height};
  // This must precede the tab loop, which would never end if printing a space returned without
  // moving the cursor.
  if (frame.pixels == nullptr || grid.columns == 0 || grid.rows == 0) return;
  if (c == tab) {
    do put_graphics(' ', frame, colour, font);
    while (cursor_.column % tab_width != 0);
    return;
  }

  auto draw = [&](int row, int column, std::uint8_t byte) {
    draw_graphics_char(frame.pixels, frame.width, frame.height, row, column, byte, colour, font);
  };
  // Only the rows of whole cells move; a partial cell row at the bottom of the frame stays.
  auto scroll = [&] {
    const std::size_t cell_row_bytes = static_cast<std::size_t>(font.height) * static_cast<std::size_t>(frame.width);
    const std::size_t grid_bytes = static_cast<std::size_t>(grid.rows) * cell_row_bytes;
    // The ranges overlap, hence memmove. With one row the length is zero and only the clearing
    // below has an effect.
    std::memmove(frame.pixels, frame.pixels + cell_row_bytes, grid_bytes - cell_row_bytes);
    std::memset(frame.pixels + grid_bytes - cell_row_bytes, 0, cell_row_bytes);
  };
  teletype_on(c, grid, draw, scroll);
}

void TextScreen::scroll_text_up() {
  // Copying forwards is correct for this overlap because the destination starts before the source.
  // The freed bottom row gets default cells, attributes included.
  std::copy(cells_.begin() + text_columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - text_columns, cells_.end(), TextCell{});
}

TextCell TextScreen::cell(int row, int column) const {
  return on_screen(row, column) ? cells_[row * text_columns + column] : TextCell{};
}

void TextScreen::set_cell(int row, int column, TextCell cell) {
  if (on_screen(row, column)) cells_[row * text_columns + column] = cell;
}

// Returns text_columns raw character bytes, not UTF-8; a row outside the screen yields default
// cells.
std::string TextScreen::row_text(int row) const {
  std::string text(text_columns, ' ');
  for (int column = 0; column < text_columns; ++column) text[column] = static_cast<char>(cell(row, column).character);
  return text;
}

void TextScreen::render(std::vector<std::uint8_t>& pixels, bool show_cursor) const {
  const BitmapFont& font = font_8x16();
  pixels.resize(static_cast<std::size_t>(text_image_width) * text_image_height);
  const int cursor_row = std::min<int>(cursor_.row, text_rows - 1);
  const int cursor_column = std::min<int>(cursor_.column, text_columns - 1);

  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const TextCell cell = cells_[row * text_columns + column];
      // The low four attribute bits select the ink and bits 4 to 6 the paper; bit 7 is ignored.
      // Both 0x1F and 0x9F give ink entry 15 on paper entry 1.
      const std::uint8_t ink = text_colour_dac_entries[cell.attribute & 0x0F];
      const std::uint8_t paper = text_colour_dac_entries[(cell.attribute >> 4) & 0x07];
      const bool cursor_here = show_cursor && row == cursor_row && column == cursor_column;
      const std::uint8_t* glyph = font.glyph(cell.character);
      for (int line = 0; line < font.height; ++line) {
        const bool cursor_line = cursor_here && line >= cursor_first_line && line <= cursor_last_line;
        // A cursor line becomes solid ink across the cell, replacing the glyph's bits there; the
        // cell's other lines still show the character.
        const std::uint8_t bits = cursor_line ? 0xFF : glyph[line];
        std::uint8_t* out = &pixels[(row * font.height + line) * text_image_width + column * glyph_width];
        for (int x = 0; x < glyph_width; ++x) out[x] = (bits & (0x80 >> x)) ? ink : paper;
      }
    }
  }
}

void draw_graphics_char(std::uint8_t* frame, int width, int height, int row, int column, std::uint8_t c,
                        std::uint8_t colour, const BitmapFont& font) {
  if (frame == nullptr || row < 0 || column < 0) return;
  // A cell that doesn't fit whole is skipped, not clipped: at width 320 with 8-pixel glyphs,
  // column 39 ends exactly at 320 and is drawn, column 40 is not.
  if ((column + 1) * glyph_width > width || (row + 1) * font.height > height) return;
  const std::size_t pitch = static_cast<std::size_t>(width);
  std::uint8_t* cell = frame + static_cast<std::size_t>(row * font.height) * pitch +
                       static_cast<std::size_t>(column * glyph_width);
  const std::uint8_t* glyph = font.glyph(c);
  for (int y = 0; y < font.height; ++y) {
    // Background pixels are written as 0, so a new character fully replaces the old one.
    for (int x = 0; x < glyph_width; ++x) cell[y * pitch + x] = (glyph[y] & (0x80 >> x)) ? colour : 0;
  }
}

// The result points to a static string that the caller must not free. A byte indexes the table
// directly, so 0xC4 gives "─", and none can fall outside its 256 entries.
const char* cp437_to_utf8(std::uint8_t byte) {
  // The symbols of the screen for every byte; the line control bytes are left to the terminal.
  static constexpr const char* symbols[256] = {
      " ", "☺", "☻", "♥", "♦", "♣", "♠", "\a", "\b", "\t", "\n", "♂", "♀", "\r", "♫", "☼",
      "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
      " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
      "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
      "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
      "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
      "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
      "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
      "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
      "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
      "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
      "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
      "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
      "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
      "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
  };
  return symbols[byte];
}

}  // namespace platform
