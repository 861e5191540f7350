// The display on the deterministic host: what reaches its screen and its DAC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/colorix.h"
#include "display/display.h"
#include "display/palette_ops.h"
#include "display/pictures.h"
#include "display/video.h"
#include "platform/headless/headless_host.h"
#include "test_support.h"

namespace {

using display::Display;

// Palette components stay within 0..63, the range of a DAC component. The added row number i / 640
// makes neighbouring rows differ: row 0 starts with 0, row 1 with 4480 + 1, stored as 129.
std::vector<std::uint8_t> page_file() {
  std::vector<std::uint8_t> palette(768), pixels(640 * 480);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 11 + 2) % 64);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
  return display::write_colorix(640, 480, palette, pixels);
}

TEST(DisplayOnTheHeadlessHost, EveryModeShowsExactlyThePresentedFrame) {
  platform::HeadlessHost host(platform::Options{}, platform::HostFacts{});
  const int code = host.run([&](platform::Machine& machine) {
    for (int choice = 1; choice <= 5; ++choice) {
      Display d;
      d.resolution_choice = choice;
      display::set_video_mode(d, machine);
      display::allocate_frame_buffer(d, machine);
      // The pattern depends on the choice too, so a picture left from the previous mode cannot
      // pass for this one.
      for (std::uint32_t i = 0; i < d.geometry.frame_bytes(); ++i)
        d.frame_buffer[i] = static_cast<std::uint8_t>(i * 3 + i / d.geometry.width + choice);
      display::present_frame(d, machine);
      const platform::ScreenSnapshot shown = host.snapshot();
      EXPECT_EQ(shown.width, d.geometry.width) << "choice " << choice;
      EXPECT_EQ(shown.height, d.geometry.height) << "choice " << choice;
      ASSERT_EQ(shown.pixels.size(), d.geometry.frame_bytes()) << "choice " << choice;
      EXPECT_EQ(0, std::memcmp(shown.pixels.data(), d.frame_buffer, shown.pixels.size())) << "choice " << choice;
      // Writes to vga_memory after a presentation land at the top of the screen.
      machine.vga_memory()[0] = 0xFE;
      EXPECT_EQ(host.snapshot().pixels[0], 0xFE) << "choice " << choice;
      // The frame buffer is the last block allocated in this turn; it goes back before the next
      // mode asks for its own.
      machine.free_last_block();
      // Mode 0x13 opens no video window, so there is one to close only after the other modes.
      if (!d.geometry.vga_mode_active) machine.close_video_window();
    }
  });
  EXPECT_EQ(code, 0);
}

TEST(DisplayOnTheHeadlessHost, AShownPageFadesInFromBlackAndOutAgainOverRetraces) {
  const std::string dir = test_support::scratch_dir("display_fade");
  const std::vector<std::uint8_t> file = page_file();
  test_support::write_file(dir + "/txt1.scf", file);
  platform::Options options;
  options.data_dir = dir;
  platform::HeadlessHost host(options, platform::HostFacts{});

  // Four snapshots are collected: at fade-in levels 0, 32 and 63, and after the fade-out has
  // reached level 63.
  std::vector<platform::ScreenSnapshot> shown;
  const int code = host.run([&](platform::Machine& machine) {
    Display d;
    d.resolution_choice = 3;
    display::show_picture(d, machine, "txt1.scf");
    // A mode switch may leave any palette; the page is meant to come up from black.
    d.fade_level = 0;
    display::fade_in(d, machine);
    shown.push_back(host.snapshot());
    for (int level = 1; level <= 63; ++level) {
      // Waiting before the DAC changes makes one level last one retrace.
      display::wait_vertical_retrace(machine);
      d.fade_level = static_cast<std::uint8_t>(level);
      display::fade_in(d, machine);
      if (level == 32 || level == 63) shown.push_back(host.snapshot());
    }
    // Level 0 takes nothing away and level 63 brings even the brightest component, 63, down to 0,
    // so the loop has to include 63.
    for (int level = 0; level <= 63; ++level) {
      display::wait_vertical_retrace(machine);
      d.fade_level = static_cast<std::uint8_t>(level);
      display::fade_down(d, machine);
    }
    shown.push_back(host.snapshot());
  });
  ASSERT_EQ(code, 0);
  ASSERT_EQ(shown.size(), 4u);
  for (const platform::ScreenSnapshot& s : shown) {
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    // Pixels start at byte 778, after 10 header bytes and 768 palette bytes. They must match in
    // all four snapshots, since a fade changes the DAC and not the picture.
    EXPECT_TRUE(std::equal(s.pixels.begin(), s.pixels.end(), file.begin() + 778)) << "the page stays on the screen";
  }
  for (std::size_t i = 0; i < 768; ++i) {
    const std::uint8_t target = file[10 + i];
    EXPECT_EQ(shown[0].dac[i], 0) << i;
    // At level 32 a component is the smaller of its target and 32: component 0 has target 2 and
    // stays 2, component 5 has target 57 and is held at 32.
    EXPECT_EQ(shown[1].dac[i], std::min<std::uint8_t>(target, 32)) << i;
    EXPECT_EQ(shown[2].dac[i], target) << i;
    EXPECT_EQ(shown[3].dac[i], 0) << i;
  }
}

}  // namespace
