/*
 * Checks the 80x25 text screen and what it draws with. Teletype tests print into a TextScreen and
 * compare the cursor and the cells, and the rendering tests turn those cells into a picture of DAC
 * indices. The graphics tests use the same cursor but write glyphs straight into a frame of
 * pixels. Expected glyph pixels are read from the fonts through ink(), so the fonts have checks of
 * their own, as do the palettes and the code page 437 conversion.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/default_palettes.h"
#include "platform/fonts.h"
#include "platform/png_file.h"
#include "test_support.h"

namespace {

using platform::TextCell;
using platform::TextCursor;
using platform::TextScreen;

// For a text of spaces only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
// text is erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A glyph has one byte for each row with its leftmost pixel in the top bit: x = 0 tests 0x80 and x
// = 7 tests 0x01. row must be below the font's height and x below 8.
bool ink(const platform::BitmapFont& font, std::uint8_t code, int row, int x) {
  return (font.glyph(code)[row] & (0x80 >> x)) != 0;
}

// --- Teletype in text mode ---

struct TeletypeCase {
  const char* name;
  const char* before;  // printed from the top left before the cursor is moved to `start`
  TextCursor start;
  std::string input;
  TextCursor end;
  std::vector<std::pair<int, std::string>> rows;  // every row that is not blank, without trailing spaces
};

TEST(TextScreen, TeletypeMovesTheCursorAsDosOutputDoes) {
  // A scroll moves the text as well as making room. "bottom" is printed in row 24, its line feed
  // lifts it to row 23, and "top" leaves the screen from row 0. The cursor at 30,100 is brought
  // back to 24,79, where the Z fills the last cell, wraps and scrolls, so it is found in row 23.
  const TeletypeCase cases[] = {
      {"line feed then carriage return", "", {0, 0}, "AB\n\rC", {1, 1}, {{0, "AB"}, {1, "C"}}},
      {"line feed keeps the column", "", {0, 0}, "AB\nC", {1, 3}, {{0, "AB"}, {1, "  C"}}},
      {"carriage return alone overwrites", "", {0, 0}, "ABC\rx", {0, 1}, {{0, "xBC"}}},
      {"wrap after column 79", "", {0, 78}, "XYZ", {1, 1}, {{0, std::string(78, ' ') + "XY"}, {1, "Z"}}},
      {"backspace steps back without erasing", "", {0, 0}, "ABC\b\bx", {0, 2}, {{0, "AxC"}}},
      {"backspace stops at column 0", "", {3, 0}, "\bA", {3, 1}, {{3, "A"}}},
      {"bell draws nothing", "", {0, 0}, "A\aB", {0, 2}, {{0, "AB"}}},
      {"tab runs to the next multiple of 8", "", {0, 0}, "A\tB\tC", {0, 17}, {{0, "A       B       C"}}},
      {"line feed on the last row scrolls", "top", {24, 0}, "bottom\n", {24, 6}, {{23, "bottom"}}},
      {"the last cell scrolls at once", "top", {24, 79}, "Q", {24, 0}, {{23, std::string(79, ' ') + "Q"}}},
      {"a cursor past the screen prints in the last cell", "", {30, 100}, "Z", {24, 0},
       {{23, std::string(79, ' ') + "Z"}}},
  };
  for (const TeletypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    screen.put(c.before);
    screen.set_cursor(c.start.row, c.start.column);
    screen.put(c.input);

    EXPECT_EQ(screen.cursor(), c.end) << "cursor at " << int(screen.cursor().row) << "," << int(screen.cursor().column);
    for (int row = 0; row < platform::text_rows; ++row) {
      std::string expected;
      // A row that the case does not list is expected to be blank, so a stray character anywhere
      // fails the test.
      for (const auto& [r, text] : c.rows) {
        if (r == row) expected = text;
      }
      EXPECT_EQ(trimmed(screen.row_text(row)), expected) << "row " << row;
    }
  }
}

TEST(TextScreen, TeletypeKeepsTheCellAttributeAndScrollingBringsInAttribute7) {
  TextScreen screen;
  for (int row = 0; row < platform::text_rows; ++row) {
    for (int column = 0; column < platform::text_columns; ++column) screen.set_cell(row, column, {'.', 0x1E});
  }
  screen.set_cursor(24, 0);
  // The A lands in row 24 and the line feed lifts that row to 23, where both the A and its
  // untouched neighbour must still have attribute 0x1E. The new row 24 takes nothing from the old
  // one.
  screen.put("A\n");

  EXPECT_EQ(screen.cell(23, 0), (TextCell{'A', 0x1E}));
  EXPECT_EQ(screen.cell(23, 1), (TextCell{'.', 0x1E}));
  for (int column = 0; column < platform::text_columns; ++column) {
    ASSERT_EQ(screen.cell(24, column), (TextCell{' ', 0x07})) << column;
  }
}

TEST(TextScreen, ClearBlanksEveryCellAndHomesTheCursor) {
  TextScreen screen;
  // A coloured cell, a moved cursor and some text give clear() something of each kind to undo.
  screen.set_cell(10, 10, {'x', 0x4F});
  screen.set_cursor(12, 40);
  screen.put("text");
  screen.clear();

  EXPECT_EQ(screen.cursor(), (TextCursor{0, 0}));
  for (int row = 0; row < platform::text_rows; ++row) {
    for (int column = 0; column < platform::text_columns; ++column) {
      ASSERT_EQ(screen.cell(row, column), TextCell{}) << row << "," << column;
    }
  }
}

// --- Rendering mode 3 ---

class TextRendering : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> render(bool show_cursor) {
    // Filled first so that a pixel the rendering leaves out shows.
    std::vector<std::uint8_t> image(platform::text_image_width * platform::text_image_height, 0xEE);
    screen.render(image, show_cursor);
    return image;
  }
  static std::uint8_t pixel(const std::vector<std::uint8_t>& image, int x, int y) {
    // One byte for each pixel, a DAC index, stored row after row.
    return image[y * platform::text_image_width + x];
  }

  TextScreen screen;
};

TEST_F(TextRendering, DrawsEachCellsGlyphInTheDacEntriesOfItsColours) {
  struct Case {
    std::uint8_t attribute, ink, paper;
  };
  // The low four bits of the attribute choose the ink and bits 4 to 6 the paper. Ink goes through
  // the EGA order of the DAC: 6 is entry 20, and 8 to 15 are entries 56 to 63. So 0x1E gives ink
  // 14, entry 62, on paper 1. Bit 7 does not reach the paper: 0x8F has paper 0 and 0xF9 has paper
  // 7.
  const Case cases[] = {{0x07, 7, 0}, {0x06, 20, 0}, {0x1E, 62, 1}, {0x78, 56, 7}, {0x8F, 63, 0}, {0xF9, 57, 7}};
  constexpr int row = 2, column = 5;
  const auto& font = platform::font_8x16();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << int(c.attribute));
    screen.set_cell(row, column, {'A', c.attribute});
    const auto image = render(false);

    for (int y = 0; y < platform::text_image_height; ++y) {
      for (int x = 0; x < platform::text_image_width; ++x) {
        // Cells are 8 pixels wide and 16 high, so dividing gives the cell and the remainder gives
        // the place in its glyph. All the other cells are blank and must show entry 0.
        const bool in_cell = x / 8 == column && y / 16 == row;
        const std::uint8_t expected = !in_cell ? 0 : ink(font, 'A', y % 16, x % 8) ? c.ink : c.paper;
        ASSERT_EQ(pixel(image, x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(TextRendering, ShowsTheCursorAsTwoScanLinesInTheCellsForeground) {
  // A space has no ink of its own, so every lit pixel here belongs to the cursor. Attribute 0x0C
  // is colour 12, which is DAC entry 60.
  screen.set_cell(3, 10, {' ', 0x0C});
  screen.set_cursor(3, 10);
  const auto without = render(false);
  const auto with = render(true);

  for (int y = 0; y < platform::text_image_height; ++y) {
    for (int x = 0; x < platform::text_image_width; ++x) {
      const bool cursor = x / 8 == 10 && (y == 3 * 16 + 13 || y == 3 * 16 + 14);
      ASSERT_EQ(pixel(with, x, y), cursor ? 60 : 0) << x << "," << y;
      ASSERT_EQ(pixel(without, x, y), 0) << x << "," << y;
    }
  }
}

// --- Teletype in a graphics mode ---

class GraphicsTeletype : public ::testing::Test {
 protected:
  // Neither 0 nor 7, the two values a drawn cell holds, so a pixel that was never written can be
  // told from both.
  static constexpr std::uint8_t untouched = 0xAA;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200, untouched);
  // Points into pixels, so it has to be declared after it, as members are initialised in the order
  // of declaration. pixels must not be resized while the frame is in use.
  platform::GraphicsFrame frame{pixels.data(), 320, 200};
  TextScreen screen;
};

TEST_F(GraphicsTeletype, DrawsOnlyTheCursorCellInColour7OnBlack) {
  const auto& font = platform::font_8x8();
  // Row 1, column 2 covers pixels 16 to 23 across and 8 to 15 down.
  screen.set_cursor(1, 2);
  screen.put_graphics('A', frame);

  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool in_cell = x / 8 == 2 && y / 8 == 1;
      const std::uint8_t expected = !in_cell ? untouched : ink(font, 'A', y % 8, x % 8) ? 7 : 0;
      ASSERT_EQ(pixels[y * 320 + x], expected) << "at " << x << "," << y;
    }
  }
  EXPECT_EQ(screen.cursor(), (TextCursor{1, 3}));
  // The text screen itself is not written in a graphics mode.
  EXPECT_EQ(screen.cell(1, 2), TextCell{});
}

TEST_F(GraphicsTeletype, MovesOverTheFramesGridOfCells) {
  struct Case {
    const char* name;
    TextCursor start;
    std::string input;
    TextCursor end;
  };
  // A 320x200 frame holds 40 columns and 25 rows of 8x8 cells, so column 39 is the last one here,
  // not column 79 as in text mode.
  const Case cases[] = {
      {"line feed then carriage return", {3, 5}, "\n\r", {4, 0}},
      {"wrap after the 40th column", {0, 39}, "A", {1, 0}},
      {"backspace", {2, 7}, "\b", {2, 6}},
      {"line feed on the last row stays there", {24, 3}, "\n", {24, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Screen and frame are shared by all the cases, so each one sets its own starting place.
    screen.set_cursor(c.start.row, c.start.column);
    for (char byte : c.input) screen.put_graphics(static_cast<std::uint8_t>(byte), frame);
    EXPECT_EQ(screen.cursor(), c.end);
  }
}

TEST_F(GraphicsTeletype, ScrollingMovesTheFrameUpOneCellRowAndClearsTheLast) {
  // Column 100 holds its own row number, which fits in a byte up to 199. After a scroll by one
  // cell row, each pixel there tells where it came from: row y must hold y + 8.
  for (int y = 0; y < 200; ++y) pixels[y * 320 + 100] = static_cast<std::uint8_t>(y);
  screen.set_cursor(24, 0);
  screen.put_graphics('\n', frame);

  for (int y = 0; y < 192; ++y) ASSERT_EQ(pixels[y * 320 + 100], y + 8) << y;
  // The last 8 rows are checked over their full width, as clearing must also replace the fill
  // value in columns the test did not mark.
  for (int y = 192; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixels[y * 320 + x], 0) << x << "," << y;
  }
}

TEST_F(GraphicsTeletype, UsesTheGivenFontsCellHeight) {
  std::vector<std::uint8_t> svga(640 * 480, untouched);
  const platform::GraphicsFrame big{svga.data(), 640, 480};
  // 640x480 gives 80 columns and 30 rows of 8x16 cells, so 29,79 is the last cell.
  screen.set_cursor(29, 79);
  screen.put_graphics('A', big, 7, platform::font_8x16());

  // The 30th row of 16-line cells is the last: printing in its last cell scrolls by 16 lines.
  EXPECT_EQ(screen.cursor(), (TextCursor{29, 0}));
  // Column 632 is 79 * 8, the cell's left edge. The cell was drawn at row 29 and then lifted, so
  // its last line is now 28 * 16 + 15 = 463.
  EXPECT_EQ(svga[(28 * 16 + 15) * 640 + 632], 0);  // bottom line of the cell, now a row higher
  EXPECT_EQ(svga[(29 * 16) * 640 + 632], 0);
  // This row came from cell row 28, where nothing was drawn, so it still holds the fill. A scroll
  // by 8 lines would not have emptied the whole last row above.
  EXPECT_EQ(svga[(27 * 16) * 640 + 632], untouched);
}

TEST_F(GraphicsTeletype, NothingIsDrawnOutsideTheFrame) {
  // The memory is larger than the 4x4 frame described to put_graphics, so pixels written just past
  // the frame land in the vector and show in the final comparison.
  std::vector<std::uint8_t> tiny(12 * 12, untouched);
  screen.put_graphics('A', {tiny.data(), 4, 4});
  screen.put_graphics('\n', {tiny.data(), 4, 4});
  EXPECT_EQ(screen.cursor(), (TextCursor{0, 0}));
  // Cells that reach past the frame's right or bottom edge, or lie before it, are skipped.
  for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}}) {
    // A cell in column 1 covers pixels 8 to 15 and would run past the edge at 12. None of the four
    // may be drawn in part.
    platform::draw_graphics_char(tiny.data(), 12, 12, row, column, 'A', 7);
  }
  EXPECT_EQ(tiny, std::vector<std::uint8_t>(12 * 12, untouched));
}

// --- Code page 437 for the console ---

int utf8_code_points(std::string_view text) {
  int count = 0;
  // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so counting the
  // others counts characters. A three-byte symbol such as the filled square counts once.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(Cp437, ConvertsEachByteToTheSymbolOnScreen) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  // Line feed and carriage return stay control characters for the console, while 0x01 and 0x7F
  // become the symbols that the screen shows. Byte 0 turns into a space rather than an empty
  // string.
  const Case cases[] = {{0xFE, "■"}, {'A', "A"}, {' ', " "}, {'~', "~"},  {'\n', "\n"}, {'\r', "\r"},
                        {0x01, "☺"}, {0x7F, "⌂"}, {0x82, "é"}, {0xB3, "│"}, {0xC9, "╔"},  {0xE1, "ß"},
                        {0x00, " "}, {0xFF, "\u00A0"}};
  for (const Case& c : cases) EXPECT_STREQ(platform::cp437_to_utf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, EveryByteIsExactlyOneCodePoint) {
  // The counter is an int, since a byte would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(utf8_code_points(platform::cp437_to_utf8(static_cast<std::uint8_t>(byte))), 1) << byte;
  }
}

// --- Default palettes ---

struct Entry {
  int index;
  std::uint8_t red, green, blue;
};

// Checks only the entries listed, as 6-bit values from 0 to 63; the others need a test of their
// own.
void expect_entries(const platform::DacPalette& palette, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) {
    EXPECT_EQ(palette[e.index * 3 + 0], e.red) << "entry " << e.index;
    EXPECT_EQ(palette[e.index * 3 + 1], e.green) << "entry " << e.index;
    EXPECT_EQ(palette[e.index * 3 + 2], e.blue) << "entry " << e.index;
  }
}

TEST(DefaultPalettes, TextModeHoldsTheEgaLayoutAndBlackAbove) {
  const auto palette = platform::text_mode_palette();
  // Brown stands at entry 20 and the bright colours at 56 to 63, the same places that the
  // rendering test expects for inks 6 and 8 to 15.
  expect_entries(palette, {{0, 0, 0, 0},
                           {1, 0, 0, 42},
                           {4, 42, 0, 0},
                           {7, 42, 42, 42},
                           {20, 42, 21, 0},
                           {56, 21, 21, 21},
                           {57, 21, 21, 63},
                           {62, 63, 63, 21},
                           {63, 63, 63, 63}});
  // i counts bytes, three to an entry, so this covers entries 64 to 255 and i / 3 names the one
  // that fails.
  for (int i = 64 * 3; i < 768; ++i) ASSERT_EQ(palette[i], 0) << i / 3;
}

TEST(DefaultPalettes, Mode13HoldsTextColoursGreysAndHueRings) {
  const auto palette = platform::vga_mode_13_palette();
  // Hues come in rings of 24 entries from 32 on. In the first, blue is at 32, red at 40, yellow at
  // 44, green at 48 and cyan at 52, and 56 begins the next, paler ring. The rings from 104 reach
  // only 28 and those from 176 only 16. Nine rings end at 32 + 9 * 24 = 248, where black begins.
  expect_entries(palette, {{6, 42, 21, 0},
                           {8, 21, 21, 21},
                           {15, 63, 63, 63},
                           {32, 0, 0, 63},
                           {33, 16, 0, 63},
                           {40, 63, 0, 0},
                           {44, 63, 63, 0},
                           {48, 0, 63, 0},
                           {52, 0, 63, 63},
                           {55, 0, 16, 63},
                           {56, 31, 31, 63},
                           {80, 45, 45, 63},
                           {104, 0, 0, 28},
                           {128, 14, 14, 28},
                           {176, 0, 0, 16},
                           {247, 11, 12, 16}});
  // Entries 16 to 31: a grey ramp from black to white.
  for (int entry = 16; entry < 32; ++entry) {
    const std::uint8_t* rgb = &palette[entry * 3];
    ASSERT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]) << entry;
    // Entry 16 is the black start of the ramp and has no grey before it to compare with.
    if (entry > 16) {
      ASSERT_GT(rgb[0], palette[(entry - 1) * 3]) << entry;
    }
  }
  EXPECT_EQ(palette[16 * 3], 0);
  EXPECT_EQ(palette[31 * 3], 63);
  for (int i = 248 * 3; i < 768; ++i) ASSERT_EQ(palette[i], 0) << i / 3;
}

// --- Fonts ---

bool same_glyph(const platform::BitmapFont& font, int a, int b) {
  for (int row = 0; row < font.height; ++row) {
    if (font.glyph(static_cast<std::uint8_t>(a))[row] != font.glyph(static_cast<std::uint8_t>(b))[row]) return false;
  }
  return true;
}

TEST(Fonts, EveryPrintableCharacterHasItsOwnGlyph) {
  for (const platform::BitmapFont* font : {&platform::font_8x16(), &platform::font_8x8()}) {
    SCOPED_TRACE(testing::Message() << "8x" << font->height);
    const int missing = 0x80;  // a byte neither font draws
    // Starts after the space, which is blank by design and serves as the blank glyph to compare
    // with.
    for (int a = 0x21; a <= 0x7E; ++a) {
      EXPECT_FALSE(same_glyph(*font, a, ' ')) << char(a) << " is blank";
      EXPECT_FALSE(same_glyph(*font, a, missing)) << char(a) << " is the missing glyph";
      // Starting at a + 1 compares each pair once and never a character with itself.
      for (int b = a + 1; b <= 0x7E; ++b) EXPECT_FALSE(same_glyph(*font, a, b)) << char(a) << " looks like " << char(b);
    }
    // The filled square opens lines of the program's text, so it has to be drawn too.
    EXPECT_FALSE(same_glyph(*font, 0xFE, missing));
    EXPECT_FALSE(same_glyph(*font, 0xFE, ' '));
  }
}

TEST(Fonts, LettersLeaveTheLastColumnBlankAndLinesReachTheEdges) {
  for (const platform::BitmapFont* font : {&platform::font_8x16(), &platform::font_8x8()}) {
    SCOPED_TRACE(testing::Message() << "8x" << font->height);
    for (int c = 0x20; c <= 0x7E; ++c) {
      if (c == '_') continue;  // underscores join up
      // The blank last column is what keeps neighbouring letters apart, since cells are drawn
      // without a gap.
      for (int row = 0; row < font->height; ++row) ASSERT_FALSE(ink(*font, c, row, 7)) << char(c) << " row " << row;
    }
    // ─ and │ run edge to edge, so that neighbouring cells join into one line.
    const int middle = font->height / 2 - 1;
    // The horizontal line runs in row 16 / 2 - 1 = 7 of the tall font and row 3 of the small one,
    // and has to reach both side edges.
    EXPECT_TRUE(ink(*font, 0xC4, middle, 0) && ink(*font, 0xC4, middle, 7));
    // The vertical line stands in column 3 and has to touch the first and the last row.
    EXPECT_TRUE(ink(*font, 0xB3, 0, 3) && ink(*font, 0xB3, font->height - 1, 3));
    // ┼ crosses where ─ and │ run.
    for (int row = 0; row < font->height; ++row) {
      EXPECT_EQ(font->glyph(0xC5)[row], font->glyph(0xC4)[row] | font->glyph(0xB3)[row]) << row;
    }
  }
}

// --- A sheet to look at, written on demand into build/test-scratch/text_screen/:
//     build/tests/zephyra_tests --gtest_also_run_disabled_tests --gtest_filter=FontSheet.*

void write_png(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
               const platform::DacPalette& dac) {
  // Spreads 6 bits over 8 by repeating the top two bits at the bottom, so that 63 becomes 252 | 3
  // = 255 and full white stays full, while 21 becomes 85.
  auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
  platform::RgbImage image{width, height, {}};
  image.rgb.reserve(pixels.size() * 3);
  for (const std::uint8_t index : pixels)
    for (int k = 0; k < 3; ++k) image.rgb.push_back(widen(dac[index * 3 + k]));
  std::string error;
  // A failing ASSERT returns from this helper only; the calling test is marked as failed but goes
  // on.
  ASSERT_TRUE(platform::write_png(path, image, error)) << error;
}

TEST(FontSheet, DISABLED_WritesBothFontsForALookAtThem) {
  // Whatever an earlier run left in this folder is deleted first, so copy a sheet elsewhere to
  // keep it.
  const std::string dir = test_support::scratch_dir("text_screen");
  const char* sample[] = {
      "The quick brown fox jumps over the lazy dog.  0123456789  (a+b)*c=[x]{y} <$5 & 10%>\n\r",
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!  @#^_`|\\/~ \"quoted\" 'single' ;:,.?\n\r",
      "    \xFE Not Enough Memory For SVGA 800x600x256c.\n\r",
      "    \xFE Press a Key To continue ...\n\r\n\r",
  };

  TextScreen screen;
  for (const char* line : sample) screen.put(line);
  for (int code = 0; code < 256; ++code) {
    // 32 codes to a line, on every second row and column: code 33 goes to row 8, column 2, and
    // code 255 to row 20, column 62. set_cell is used because put() would act on codes such as
    // backspace and line feed instead of showing them.
    screen.set_cell(6 + code / 32 * 2, code % 32 * 2, {static_cast<std::uint8_t>(code), 0x07});
  }
  const char box[][8] = {"\xDA\xC4\xC2\xC4\xBF", "\xC3\xC4\xC5\xC4\xB4", "\xC0\xC4\xC1\xC4\xD9"};
  for (int row = 0; row < 3; ++row) {
    // Each string ends in a zero, which stops the loop. The box fills columns 70 to 74, clear of
    // the codes, which end at column 62.
    for (int column = 0; box[row][column] != 0; ++column) {
      screen.set_cell(6 + row, 70 + column, {static_cast<std::uint8_t>(box[row][column]), 0x1E});
    }
  }
  for (int colour = 0; colour < 16; ++colour) {
    screen.set_cell(23, colour * 5, {'A', static_cast<std::uint8_t>(colour)});
    // Here the colour is the paper, under white ink. Bit 7 does not reach the paper, so colours 8
    // to 15 repeat the papers of 0 to 7.
    screen.set_cell(23, colour * 5 + 1, {'b', static_cast<std::uint8_t>(colour << 4 | 0x0F)});
  }
  screen.set_cursor(24, 0);
  std::vector<std::uint8_t> text;
  screen.render(text, true);
  write_png(dir + "/font-8x16.png", text, platform::text_image_width, platform::text_image_height,
            platform::text_mode_palette());

  std::vector<std::uint8_t> graphics(640 * 200, 0);
  TextScreen teletype;
  for (const char* line : sample) {
    for (const char* c = line; *c != 0; ++c) teletype.put_graphics(static_cast<std::uint8_t>(*c), {graphics.data(), 640, 200});
  }
  for (int code = 0; code < 256; ++code) {
    // 64 codes to a line: code 64 goes to row 8, column 0, and code 255 to row 12, column 63. The
    // cursor is set afresh for each code, so a control code that moves it does not shift the ones
    // after it.
    teletype.set_cursor(static_cast<std::uint8_t>(6 + code / 64 * 2), static_cast<std::uint8_t>(code % 64));
    teletype.put_graphics(static_cast<std::uint8_t>(code), {graphics.data(), 640, 200});
  }
  write_png(dir + "/font-8x8.png", graphics, 640, 200, platform::vga_mode_13_palette());
  SUCCEED() << "see " << dir;
}

}  // namespace
