/*
 * Follows a full-screen page from its file to the fake screen and through its fades. show_picture
 * switches to 640x480, puts the pixels on the screen and the colours in target_palette, but leaves
 * the DAC alone; the caller then steps fade_level and calls a fade for each step. The first test
 * checks what the call leaves behind, including the caller's own choice and memory blocks. The
 * second records the DAC at each retrace to check the whole course of a fade in and out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/colorix.h"
#include "display/display.h"
#include "display/palette_ops.h"
#include "display/pictures.h"
#include "display/video.h"
#include "fake_machine.h"

namespace {

using display::Display;
using test_support::FakeMachine;

// A 640x480 page whose palette and pixels differ from byte to byte.
std::vector<std::uint8_t> page_file() {
  // The row number in the pixel formula keeps neighbouring rows apart: row 0 starts with 0, row 1
  // with 19840 + 1, stored as 129.
  std::vector<std::uint8_t> palette(768), pixels(640 * 480);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 5 + 3) % 64);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 640);
  return display::write_colorix(640, 480, palette, pixels);
}

TEST(ShowPicture, LeavesThePageOn640x480AndPutsChoiceFrameAndBlocksBack) {
  // Choice 0 is out of range and gets the mode of choice 1, yet it must come back as 0. The other
  // choices put the page's mode next to a smaller and to larger ones.
  for (int choice : {0, 1, 4, 5}) {
    FakeMachine machine(8u << 20);
    const std::vector<std::uint8_t> file = page_file();
    machine.add_file("txt1.scf", file);
    Display d;
    d.resolution_choice = choice;
    display::set_video_mode(d, machine);
    display::allocate_frame_buffer(d, machine);
    // The pointer and the block list are noted before the call, because the caller goes on using
    // this frame buffer afterwards.
    std::uint8_t* const frame = d.frame_buffer;
    const std::string blocks_before = machine.arena.describe();
    const std::uint32_t dac_writes_before = machine.dac_write_calls;

    display::show_picture(d, machine, "txt1.scf");

    EXPECT_EQ(d.resolution_choice, choice);
    EXPECT_EQ(d.frame_buffer, frame);
    EXPECT_EQ(machine.arena.describe(), blocks_before) << "the picture is released";
    // The mode stays at 640x480 although the choice is back at its old value. The two disagree
    // until the caller sets its mode again.
    EXPECT_EQ(machine.video_mode, 0x101) << "choice " << choice;
    EXPECT_EQ(d.geometry.width, 640);
    EXPECT_EQ(d.geometry.height, 480);
    EXPECT_FALSE(d.geometry.vga_mode_active);
    // The file's pixels follow 10 header and 768 palette bytes, hence 778.
    EXPECT_EQ(0, std::memcmp(machine.screen(), file.data() + 778, 640 * 480)) << "choice " << choice;
    EXPECT_TRUE(std::equal(d.target_palette.begin(), d.target_palette.end(), file.begin() + 10));
    EXPECT_EQ(machine.dac_write_calls, dac_writes_before) << "the caller fades the page in";
    EXPECT_FALSE(machine.window_open);
    EXPECT_EQ(machine.bank, 0);
  }
}

TEST(ShowPicture, APageFadedInOverRetracesGoesFromBlackToItsPaletteAndOutToBlack) {
  FakeMachine machine;
  const std::vector<std::uint8_t> file = page_file();
  machine.add_file("gfx2.scf", file);
  Display d;
  std::vector<display::Palette> at_retrace;
  // Copies the DAC whenever a retrace is waited for. Both loops fade first and wait second, so
  // entry n holds fade-in level n and entry 64 + n holds fade-out level n.
  machine.on_retrace = [&] { at_retrace.push_back(machine.dac); };

  display::show_picture(d, machine, "gfx2.scf");
  for (int level = 0; level <= 63; ++level) {
    d.fade_level = static_cast<std::uint8_t>(level);
    display::fade_in(d, machine);
    display::wait_vertical_retrace(machine);
  }
  for (int level = 0; level <= 63; ++level) {
    d.fade_level = static_cast<std::uint8_t>(level);
    display::fade_down(d, machine);
    display::wait_vertical_retrace(machine);
  }

  ASSERT_EQ(at_retrace.size(), 128u);
  const auto palette_component = [&](std::size_t i) { return file[10 + i]; };
  for (std::size_t i = 0; i < 768; ++i) {
    EXPECT_EQ(at_retrace[0][i], 0) << i;
    // Component 0 has target 3 and stays 3; component 6 has target 33 and is held at 32.
    EXPECT_EQ(at_retrace[32][i], std::min<std::uint8_t>(32, palette_component(i))) << i;
    EXPECT_EQ(at_retrace[63][i], palette_component(i)) << i;
    // Fade-out level 0 takes nothing away, so the change from one loop to the other causes no jump
    // in brightness.
    EXPECT_EQ(at_retrace[64][i], palette_component(i)) << i;
    EXPECT_EQ(at_retrace[127][i], 0) << i;
  }
}

}  // namespace
