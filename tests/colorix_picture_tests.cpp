/*
 * Checks the picture format from both sides: the bytes the writer lays down, then the three
 * display calls that take such a file from a fake machine. A file is a 10-byte header, 768 palette
 * bytes and one byte per pixel from offset 778. Each call expects one fixed size, and a shorter
 * file must end the program before the display or the video mode changes. Every case starts with a
 * fresh machine and display, because loaded pictures stay in the machine's arena.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/colorix.h"
#include "display/display.h"
#include "display/pictures.h"
#include "fake_machine.h"

namespace {

using display::Display;
using test_support::FakeMachine;

// A picture whose palette and pixels differ from byte to byte, so that an offset slip shows.
std::vector<std::uint8_t> picture_file(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> palette(768), pixels(std::size_t{width} * height);
  // Values stay below 64, so the writer's cap at 63 leaves them as they are and tests can compare
  // them directly.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 7 + 1) % 64);
  // i * 13 alone would repeat every 256 pixels; adding i / 251 makes a slip by 256 bytes, or by a
  // whole 512-pixel row, visible too.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
  return display::write_colorix(width, height, palette, pixels);
}

TEST(ColorixWriter, WritesTheHeaderPaletteAndPixelsAtTheirOffsetsForEverySizeInUse) {
  struct Case { std::uint16_t width, height; std::size_t bytes; };
  // Each size is 778 bytes plus the pixels: 320 x 200 gives 64000 + 778 = 64778.
  for (Case c : {Case{320, 200, 64778}, Case{640, 480, 307978}, Case{512, 512, 262922}, Case{322, 202, 65822}}) {
    std::vector<std::uint8_t> palette(768, 0), pixels(std::size_t{c.width} * c.height, 0);
    palette[0] = 21;
    palette[767] = 99;  // beyond the DAC's six bits: stored as 63
    pixels.front() = 0x11;
    pixels.back() = 0xEE;
    const std::vector<std::uint8_t> file = display::write_colorix(c.width, c.height, palette, pixels);
    ASSERT_EQ(file.size(), c.bytes) << c.width << "x" << c.height;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIX3");
    // Sizes are stored low byte first: a width of 640 is 0x80, then 0x02.
    EXPECT_EQ(file[4] | (file[5] << 8), c.width);
    EXPECT_EQ(file[6] | (file[7] << 8), c.height);
    EXPECT_EQ(file[8], 0xAF);
    EXPECT_EQ(file[9], 0);
    EXPECT_EQ(file[10], 21);
    // The last palette byte sits at 10 + 767 = 777, right before the first pixel.
    EXPECT_EQ(file[777], 63);
    EXPECT_EQ(file[778], 0x11);
    EXPECT_EQ(file.back(), 0xEE);
  }
}

// Each of the display's picture uses, with the size it takes.
struct PictureUse {
  const char* name;
  std::uint16_t width, height;
  std::function<void(Display&, FakeMachine&, const char*)> run;
};

// Both size tests walk this table, so a further picture use is covered by adding a row with the
// exact size it demands.
std::vector<PictureUse> picture_uses() {
  return {
      {"load_texture", 512, 512, [](Display& d, FakeMachine& m, const char* f) { display::load_texture(d, m, f); }},
      {"load_as_frame", 322, 202, [](Display& d, FakeMachine& m, const char* f) { display::load_as_frame(d, m, f); }},
      {"show_picture", 640, 480, [](Display& d, FakeMachine& m, const char* f) { display::show_picture(d, m, f); }},
  };
}

TEST(PictureUses, AFileShorterThanItsUseEndsTheProgramNamingTheFileAndWhatItLacks) {
  for (const PictureUse& use : picture_uses()) {
    FakeMachine machine;
    std::vector<std::uint8_t> file = picture_file(use.width, use.height);
    const std::size_t needed = file.size();
    // One byte short is the narrowest miss: the texture needs 262922 bytes and finds 262921.
    file.pop_back();
    machine.add_file("short.scf", file);
    Display d;
    d.resolution_choice = 3;

    try {
      use.run(d, machine, "short.scf");
      ADD_FAILURE() << use.name << " used a picture one byte short";
    } catch (const platform::ProgramExit& exit) {
      EXPECT_EQ(exit.code, 1) << use.name;
    }
    // The message gives the file name in capitals although it was asked for in lower case.
    const std::string expected = "SHORT.SCF : a " + std::to_string(use.width) + "x" + std::to_string(use.height) +
                                 " picture needs " + std::to_string(needed) + " bytes, the file has " +
                                 std::to_string(needed - 1) + "\n\r";
    EXPECT_NE(machine.fatal_text.find(expected), std::string::npos) << use.name << ": " << machine.fatal_text;
    // The text ends in "\n\r", so its first newline must be the last character but one; a second
    // line would put a newline earlier.
    EXPECT_EQ(machine.fatal_text.find('\n'), machine.fatal_text.size() - 2) << "one line only";
    // Refused before anything took the picture or switched the screen.
    EXPECT_EQ(d.frame_buffer, nullptr) << use.name;
    EXPECT_EQ(d.current_texture, nullptr) << use.name;
    EXPECT_EQ(d.resolution_choice, 3) << use.name;
    EXPECT_TRUE(machine.video_calls.empty()) << use.name;
  }
}

TEST(PictureUses, AFileOfExactlyTheSizeItsUseTakesIsAccepted) {
  for (const PictureUse& use : picture_uses()) {
    FakeMachine machine;
    machine.add_file("exact.scf", picture_file(use.width, use.height));
    Display d;
    EXPECT_NO_THROW(use.run(d, machine, "exact.scf")) << use.name << ": " << machine.fatal_text;
  }
}

TEST(LoadTexture, TakesSixteenColoursAndThePixelsByOffsetWhateverTheHeaderSays) {
  FakeMachine machine;
  std::vector<std::uint8_t> file = picture_file(512, 512);
  // Another signature, a 1x1 size and another palette type: none of it is read.
  file[0] = 'G';
  file[4] = 1, file[5] = 0, file[6] = 1, file[7] = 0;
  file[8] = 0;
  machine.add_file("map.scf", file);
  Display d;
  // 0x55 is 85, above anything picture_file puts in a palette, so an entry that was overwritten
  // cannot pass for an untouched one.
  d.base_colours.fill(0x55);

  display::load_texture(d, machine, "map.scf");

  ASSERT_NE(d.current_texture, nullptr);
  // Sixteen colours of three bytes each make 48, read from offset 10.
  for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(d.base_colours[i], file[10 + i]) << i;
  EXPECT_EQ(d.base_colours[48], 0x55) << "only entries 0 to 15 are taken";
  // Unequal coordinates expose swapped axes: the pixel is at 411 * 512 + 300 = 210732, which is
  // byte 211510 of the file.
  const std::size_t u = 300, v = 411;
  EXPECT_EQ(d.current_texture[v * 512 + u], file[778 + v * 512 + u]);
  // The whole file is held, header included: 262922 bytes round up to 65 units of 4096, or 266240.
  EXPECT_EQ(machine.arena.describe(), "map.scf:266240") << "the picture stays loaded";
}

TEST(LoadAsFrame, MakesThePicturesPixelsTheFrameAndKeepsItLoaded) {
  FakeMachine machine;
  const std::vector<std::uint8_t> file = picture_file(322, 202);
  machine.add_file("gfx1b.scx", file);
  Display d;

  display::load_as_frame(d, machine, "gfx1b.scx");

  ASSERT_NE(d.frame_buffer, nullptr);
  // All 65044 pixels are compared, so a frame that began at the header or the palette would fail.
  EXPECT_EQ(0, std::memcmp(d.frame_buffer, file.data() + 778, 322 * 202));
  EXPECT_EQ(machine.arena.describe(), "gfx1b.scx:69632") << "the picture stays loaded";
}

}  // namespace
