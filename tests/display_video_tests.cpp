/*
 * Checks mode switching, the geometry derived from a mode, and the copies between the frame
 * buffers and the screen, on a fake machine that records its calls. set_video_mode turns
 * resolution_choice into a mode and fills geometry; the later steps take their sizes from there,
 * so it has to run before a buffer is allocated, cleared or presented. publish_geometry is a
 * separate step that hands the values on to the engine. The copy tests put marker bytes behind the
 * frame, so that writing too much fails as surely as writing too little.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/video.h"
#include "fake_machine.h"

namespace {

using display::Display;
using test_support::FakeMachine;

TEST(SetVideoMode, EveryChoiceSwitchesToItsModeFillsTheGeometryAndTracesTheSwitch) {
  struct Case {
    // Choices below 1 act as 1 and those above 5 as 5; the trace line shows the corrected number,
    // so -7 is traced as 1 and 9 as 5.
    int choice, traced_choice;
    std::uint16_t mode, width, height;
    // Counted in words of four bytes: 320 * 200 / 4 = 16000.
    std::uint32_t frame_words;
    // The last column in 16.16 fixed point, so a width of 320 gives 319 << 16.
    std::int32_t right_bound;
    std::uint16_t centre_x, centre_y;
    // Both factors are 0 for mode 0x13 here because a new Display is used for each case; that mode
    // does not write them.
    std::int32_t scale_x, scale_y;
    bool vga;
  };
  const Case cases[] = {
      {-7, 1, 0x13, 320, 200, 16000, 319 << 16, 160, 100, 0, 0, true},
      {0, 1, 0x13, 320, 200, 16000, 319 << 16, 160, 100, 0, 0, true},
      {1, 1, 0x13, 320, 200, 16000, 319 << 16, 160, 100, 0, 0, true},
      {2, 2, 0x101, 640, 480, 76800, 639 << 16, 320, 240, 512, 614, false},
      {3, 3, 0x103, 800, 600, 120000, 799 << 16, 400, 300, 639, 768, false},
      {4, 4, 0x105, 1024, 768, 196608, 1023 << 16, 512, 384, 819, 982, false},
      {5, 5, 0x107, 1280, 1024, 327680, 1279 << 16, 640, 512, 1024, 1310, false},
      {9, 5, 0x107, 1280, 1024, 327680, 1279 << 16, 640, 512, 1024, 1310, false},
  };
  for (const Case& c : cases) {
    FakeMachine machine;
    Display d;
    d.resolution_choice = c.choice;
    display::set_video_mode(d, machine);
    const display::ScreenGeometry& g = d.geometry;
    EXPECT_EQ(machine.video_mode, c.mode) << "choice " << c.choice;
    EXPECT_EQ(g.width, c.width) << "choice " << c.choice;
    EXPECT_EQ(g.height, c.height) << "choice " << c.choice;
    EXPECT_EQ(g.frame_words, c.frame_words) << "choice " << c.choice;
    EXPECT_EQ(g.right_bound, c.right_bound) << "choice " << c.choice;
    EXPECT_EQ(g.centre_x, c.centre_x) << "choice " << c.choice;
    EXPECT_EQ(g.centre_y, c.centre_y) << "choice " << c.choice;
    EXPECT_EQ(g.scale_x, c.scale_x) << "choice " << c.choice;
    EXPECT_EQ(g.scale_y, c.scale_y) << "choice " << c.choice;
    EXPECT_EQ(g.vga_mode_active, c.vga) << "choice " << c.choice;
    EXPECT_EQ(d.video_window != nullptr, !c.vga) << "choice " << c.choice;
    const std::string traced = "mode choice=" + std::to_string(c.traced_choice) + " width=" +
                               std::to_string(c.width) + " height=" + std::to_string(c.height);
    // Comparing the whole list also proves that a switch leaves exactly one trace line.
    EXPECT_EQ(machine.trace_lines, std::vector<std::string>{traced});
  }
}

TEST(SetVideoMode, AnSvgaSwitchReopensTheWindowAndTouchesNeitherPaletteMemoryNorPublishedGeometry) {
  FakeMachine machine;
  Display d;
  d.resolution_choice = 4;
  display::set_video_mode(d, machine);

  // The close comes before the mode change and the open after it, even on the first switch, when
  // this machine has had no window open yet.
  const std::vector<std::string> expected{"close", "vesa 0x105", "open"};
  EXPECT_EQ(machine.video_calls, expected);
  EXPECT_TRUE(machine.window_open);
  EXPECT_EQ(machine.dac_write_calls, 0u);
  EXPECT_TRUE(machine.arena.blocks().empty());
  // Filling geometry must not alter what the engine sees; that waits for publish_geometry.
  EXPECT_EQ(d.published, engine::PublishedGeometry{});
}

TEST(SetVideoMode, AModeTheAdapterLacksEndsTheProgramNamingTheResolution) {
  FakeMachine machine;
  // The fake adapter refuses this mode, the one that choice 5 asks for.
  machine.missing_vesa_modes = {0x107};
  Display d;
  d.resolution_choice = 5;
  try {
    display::set_video_mode(d, machine);
    FAIL() << "went on without a video mode";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_NE(machine.fatal_text.find("1280x1024"), std::string::npos) << machine.fatal_text;
}

TEST(PublishGeometry, HandsOverTheCurrentModeAndModeX13KeepsThePreviousScale) {
  FakeMachine machine;
  Display d;
  d.resolution_choice = 3;
  display::set_video_mode(d, machine);
  display::publish_geometry(d);
  EXPECT_EQ(d.published, (engine::PublishedGeometry{800, 600, 799 << 16, 400, 300, 639, 768, false}));

  // Mode 0x13 projects without scaling; the factors are simply not rewritten.
  d.resolution_choice = 1;
  display::set_video_mode(d, machine);
  display::publish_geometry(d);
  // 639 and 768 are still the factors of 800x600, while the other values have moved on to 320x200.
  EXPECT_EQ(d.published, (engine::PublishedGeometry{320, 200, 319 << 16, 160, 100, 639, 768, true}));
}

// The frame buffer of the current mode, filled with a pattern that differs from byte to byte.
void fill_frame_with_pattern(Display& d, FakeMachine& machine) {
  // Needs the mode to be set, since the buffer size comes from the geometry. The period of 251
  // fits neither the row widths nor a 64 KiB step: byte 0 is 1 but byte 65536 is 26, so a part
  // copied to the wrong place shows.
  display::allocate_frame_buffer(d, machine);
  for (std::uint32_t i = 0; i < d.geometry.frame_bytes(); ++i) d.frame_buffer[i] = static_cast<std::uint8_t>(i % 251 + 1);
}

TEST(PresentFrame, CopiesExactlyTheFrameBytesOfEachModeAndLeavesBankZeroSelected) {
  struct Case { int choice; std::size_t bytes; };
  for (Case c : {Case{1, 64000}, Case{2, 307200}, Case{3, 480000}, Case{4, 786432}, Case{5, 1310720}}) {
    FakeMachine machine(4u << 20);
    Display d;
    d.resolution_choice = c.choice;
    display::set_video_mode(d, machine);
    fill_frame_with_pattern(d, machine);
    std::vector<std::uint8_t>& screen = machine.screen_memory();
    std::fill(screen.begin(), screen.end(), 0xEE);
    // Starts from a bank other than 0, so that finding 0 afterwards proves the presentation
    // selected it, and finding 3 in mode 0x13 proves it left the bank alone.
    machine.bank = 3;

    display::present_frame(d, machine);

    // There must be screen memory behind the frame, or the search for stray writes would have
    // nothing to look at.
    ASSERT_GT(screen.size(), c.bytes);
    EXPECT_EQ(0, std::memcmp(screen.data(), d.frame_buffer, c.bytes)) << "choice " << c.choice;
    const auto beyond = std::find_if(screen.begin() + static_cast<std::ptrdiff_t>(c.bytes), screen.end(),
                                     [](std::uint8_t b) { return b != 0xEE; });
    EXPECT_EQ(beyond, screen.end()) << "choice " << c.choice << ": wrote past the frame at "
                                    << (beyond - screen.begin());
    if (c.choice == 1) {
      EXPECT_EQ(machine.bank, 3) << "mode 0x13 has no banks to select";
    } else {
      EXPECT_EQ(machine.bank, 0) << "choice " << c.choice;
    }
    EXPECT_EQ(machine.retraces, 0u) << "presenting does not wait";
  }
}

TEST(FrameBuffer, ClearAndCopyBackgroundWriteTheFrameBytesAndNothingBeyond) {
  for (int choice : {1, 3}) {
    FakeMachine machine;
    Display d;
    d.resolution_choice = choice;
    display::set_video_mode(d, machine);
    const std::size_t bytes = d.geometry.frame_bytes();
    // The 64 extra bytes catch writes past the end. Both buffers belong to the test and are put
    // into the Display directly, without the arena.
    std::vector<std::uint8_t> frame(bytes + 64, 0xAA), background(bytes, 0);
    // The values run from 1 to 255 and avoid 0, so a byte that was cleared but not copied cannot
    // pass.
    for (std::size_t i = 0; i < bytes; ++i) background[i] = static_cast<std::uint8_t>(i % 255 + 1);
    d.frame_buffer = frame.data();
    d.background_buffer = background.data();

    display::clear_frame(d);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(bytes), [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(frame.begin() + static_cast<std::ptrdiff_t>(bytes), frame.end(), [](auto b) { return b == 0xAA; }))
        << "choice " << choice << ": cleared past the frame";

    display::copy_background(d, machine);
    EXPECT_TRUE(std::equal(background.begin(), background.end(), frame.begin())) << "choice " << choice;
    EXPECT_TRUE(std::all_of(frame.begin() + static_cast<std::ptrdiff_t>(bytes), frame.end(), [](auto b) { return b == 0xAA; }))
        << "choice " << choice << ": copied past the frame";
  }
}

TEST(PresentVgaFrame, Copies64000BytesToVgaMemoryThenWaitsForOneRetrace) {
  FakeMachine machine;
  Display d;
  display::set_video_mode(d, machine);
  // The source has 65044 bytes, more than one screen. The copy has to take the first 64000 in one
  // run and leave the rest.
  std::vector<std::uint8_t> picture(322 * 202);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 253 + 1);
  std::fill(machine.vga_window.begin(), machine.vga_window.end(), 0xEE);
  std::uint8_t first_byte_at_retrace = 0;
  // Samples the screen at the moment of the wait. The picture starts with 1, so the 0 set
  // beforehand or the marker 0xEE would reveal a wait that came too early.
  machine.on_retrace = [&] { first_byte_at_retrace = machine.vga_window[0]; };

  display::present_vga_frame(machine, picture.data());

  EXPECT_EQ(0, std::memcmp(machine.vga_window.data(), picture.data(), 64000));
  // The source byte at this offset is 245 and the marker is 238, so copying one byte too many
  // would be noticed.
  EXPECT_EQ(machine.vga_window[64000], 0xEE);
  EXPECT_EQ(machine.retraces, 1u);
  EXPECT_EQ(first_byte_at_retrace, picture[0]) << "the copy comes before the wait";
}

}  // namespace
