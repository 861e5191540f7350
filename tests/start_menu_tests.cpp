#include "startup/start_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "display/colorix.h"
#include "platform/headless/headless_host.h"
#include "recording_machine.h"
#include "test_support.h"

namespace {

// A menu picture whose pixels are all 0 except a stripe of colour 9, so "0 shows as 5" is visible.
std::string write_menu_picture(const std::string& name) {
  const std::string dir = test_support::scratch_dir(name);
  std::vector<std::uint8_t> palette(768, 20);
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  std::fill(pixels.begin(), pixels.begin() + 320, 9);
  test_support::write_file(dir + "/menu3.sci", display::write_colorix(320, 200, palette, pixels));
  return dir;
}

struct MenuRun {
  int choice = 0;
  int exit_code = 0;
  platform::MachineTime ended_at = 0;
  std::size_t blocks_left = 0;
  std::vector<std::string> calls;
  std::vector<std::uint8_t> screen;
};

MenuRun run_menu(const std::string& data_dir, const std::string& keys, int resolution = 0) {
  platform::Options options;
  options.echo_console = false;
  options.data_dir = data_dir;
  options.keys = keys;
  options.resolution = resolution;
  platform::HeadlessHost host(options, platform::HostFacts{});
  test_support::RecordingMachine recorder(host);
  MenuRun run;
  run.exit_code = host.run([&](platform::Machine&) {
    startup::StartMenu menu;
    run.choice = startup::run_start_menu(recorder, menu);
    run.screen.assign(recorder.vga_memory(), recorder.vga_memory() + 64000);
  });
  run.ended_at = host.now();
  run.blocks_left = host.arena().blocks().size();
  run.calls = recorder.calls;
  return run;
}

TEST(StartMenu, PointerRowsFallIntoTheirBands) {
  struct Case { int row, band; };
  for (Case c : {Case{79, 0}, Case{80, 1}, Case{97, 1}, Case{98, 2}, Case{117, 2}, Case{118, 3}, Case{140, 4},
                 Case{160, 5}, Case{180, 5}, Case{181, 0}, Case{0, 0}})
    EXPECT_EQ(startup::menu_band_of_row(c.row), c.band) << "row " << c.row;
}

TEST(StartMenu, AClickOnALineChoosesItAndTheMenuGivesItsPictureBack) {
  const std::string dir = write_menu_picture("menu-click");
  for (int line = 1; line <= 5; ++line) {
    const MenuRun run = run_menu(dir, "", line);
    EXPECT_EQ(run.choice, line);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.blocks_left, 0u);
  }
  const MenuRun clicked = run_menu(dir, "2:click@200,150");
  EXPECT_EQ(clicked.choice, 4);
}

TEST(StartMenu, RepaintsTheLinesOnlyWhenTheBandChanges) {
  const std::string dir = write_menu_picture("menu-repaint");
  // Outside, band 2, band 4, still band 4, outside, outside, then a click in band 1.
  const MenuRun run = run_menu(dir, "2:move@0,10,2.1:move@0,100,2.2:move@0,150,2.3:move@5,155,2.4:move@0,190,"
                                    "2.5:move@0,195,3:click@0,90");
  std::vector<std::string> line_writes;
  for (const std::string& c : run.calls)
    if (c == "dac_write 241 5") line_writes.push_back(c);
  // The pointer starts mid-screen (row 100, band 2); then white, band 2, band 4, white, band 1.
  EXPECT_EQ(line_writes.size(), 6u);
  EXPECT_EQ(run.choice, 1);
}

TEST(StartMenu, HoldingTheButtonIntoABandChoosesOnTheFirstPollThere) {
  const std::string dir = write_menu_picture("menu-hold");
  const MenuRun run = run_menu(dir, "2:click@0,20,2.01:move@0,128");
  EXPECT_EQ(run.choice, 3);
}

TEST(StartMenu, EscapeTakes320x200AtOnceEvenOverAHighlightedLine) {
  const std::string dir = write_menu_picture("menu-escape");
  const MenuRun run = run_menu(dir, "2:move@0,150,2.5:esc");
  EXPECT_EQ(run.choice, 1);
  EXPECT_EQ(run.blocks_left, 0u);
  // No blink: the last DAC write is the repaint for band 4, not the red line.
  EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "dac_write 244 1"), 0);
  // The menu stays on screen, with every 0 pixel shown as colour 5.
  EXPECT_EQ(run.screen[0], 9);
  EXPECT_EQ(run.screen[320], 5);
  EXPECT_EQ(std::count(run.screen.begin(), run.screen.end(), 0), 0);
}

TEST(StartMenu, AScriptThatCanNoLongerAnswerEndsTheRunAtOnceWithStatus1) {
  const std::string dir = write_menu_picture("menu-stuck");
  struct Case {
    const char* keys;
    int exit_code;
    double ends_by;  // seconds
  };
  // Escape before the menu is there and a click beside its lines leave it waiting; an event still
  // to come is waited for, up to the hour that stops any run.
  for (const Case c : {Case{"0:esc", 1, 3}, Case{"2:click@5,5", 1, 3}, Case{"2:click@5,5,9:esc", 0, 10},
                       Case{"0:esc,4000:esc", 1, 3601}}) {
    const MenuRun run = run_menu(dir, c.keys);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.keys;
    EXPECT_LT(run.ended_at, static_cast<platform::MachineTime>(c.ends_by * platform::pit_clock_hz)) << c.keys;
  }
}

TEST(StartMenu, AShortPictureIsRefusedWithAMessage) {
  const std::string dir = test_support::scratch_dir("menu-short");
  std::ofstream(dir + "/menu3.sci", std::ios::binary) << "RIX3 too short";
  const MenuRun run = run_menu(dir, "");
  EXPECT_EQ(run.exit_code, 1);
}

}  // namespace
