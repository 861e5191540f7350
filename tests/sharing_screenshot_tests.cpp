/*
 * Checks screenshots from the key press to the saved file. One test runs the desktop host with a
 * small program that pushes key events into SDL's own queue, then looks at the folder, the
 * standard output and the trace that the run leaves. The other two call shaped_picture and
 * dated_shot_name directly and need no host.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/screen_shot.h"
#include "platform/sdl/desktop_host.h"
#include "test_support.h"

namespace {

// Only the type, state and scancode are filled in; the other fields stay zero. SDL copies the
// event into its queue, so the local may go away at once.
void push_key(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

// A file that cannot be opened gives an empty string, so the callers check the size or search for
// text afterwards.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "shot-" 8 digits "-" 6 digits "-" digits ".png"; '9' in the pattern stands for any digit.
bool matches(const std::string& name, const std::string& pattern) {
  if (name.size() != pattern.size()) return false;
  // The equal lengths checked above keep pattern[i] in range. The cast matters because isdigit
  // must not be given a negative char.
  for (std::size_t i = 0; i < name.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i]) return false;
  return true;
}

// Needs four bytes from at onwards. The cast stops a byte above 127 from being sign-extended over
// the higher bits; 00 00 01 40 gives 0x140, which is 320.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

TEST(SharingScreenshot, F12SavesTheShownScreenAsADatedPngAndTheDemoNeverSeesTheKey) {
  const std::string dir = test_support::scratch_dir("sharing-f12");
  platform::Options options;
  options.sound = false;
  options.echo_console = false;
  options.shot_dir = dir + "/shots";  // made when the first shot is saved
  options.trace = dir + "/trace.txt";
  // Capturing starts before the host exists, so that the message about the saved file is caught.
  testing::internal::CaptureStdout();
  {
    // The host lives only inside this block and is gone before its output, its picture and its
    // trace are read.
    platform::DesktopHost host(options, platform::HostFacts{});
    host.run([](platform::Machine& m) {
      m.bios_set_mode(platform::vga_mode_13);
      std::fill_n(m.vga_memory(), 320 * 200, 1);
      // Retraces pass before the first key, between the keys and after the last one, so the run
      // goes on long enough for each press to be taken up.
      for (int i = 0; i < 10; ++i) m.wait_retrace_start();
      push_key(SDL_SCANCODE_F12, true);
      push_key(SDL_SCANCODE_F12, false);
      for (int i = 0; i < 10; ++i) m.wait_retrace_start();
      // Another key, to show that a key the demo does see leaves its trace.
      push_key(SDL_SCANCODE_A, true);
      push_key(SDL_SCANCODE_A, false);
      for (int i = 0; i < 10; ++i) m.wait_retrace_start();
    });
  }
  const std::string out = testing::internal::GetCapturedStdout();

  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(options.shot_dir)) shots.push_back(entry.path());
  // Stops the test here unless there is exactly one file, since shots[0] is used next.
  ASSERT_EQ(shots.size(), 1u);
  const std::string name = shots[0].filename().string();
  // The length of a name without its last number, 25 characters. What the real name has beyond
  // that is the number's digit count, which must be at least one and sizes the pattern below.
  const std::size_t fixed = std::string("shot-20260102-030405-.png").size();
  ASSERT_GT(name.size(), fixed) << name;
  const std::size_t digits = name.size() - fixed;
  EXPECT_TRUE(matches(name, "shot-20999999-999999-" + std::string(digits, '9') + ".png")) << name;
  EXPECT_NE(out.find("saved as " + shots[0].string()), std::string::npos) << out;
  const std::string png = contents(shots[0].string());
  // A PNG opens with an 8-byte signature, a 4-byte length and the name IHDR, so the width lies in
  // bytes 16 to 19 and the height in 20 to 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The window shows 320x200 at 4:3, and so does the shot.
  EXPECT_EQ(big_endian(png, 16), 320u);
  EXPECT_EQ(big_endian(png, 20), 240u);

  const std::string trace = contents(options.trace);
  EXPECT_EQ(trace.find("key code=88"), std::string::npos) << "F12 reached the demo";
  EXPECT_NE(trace.find("key code=30"), std::string::npos) << "the other key did not";
}

TEST(SharingScreenshot, AShapedPictureGrowsOneSideToTheMonitorShapeAndLosesNoRowOrColumn) {
  struct Case {
    int width, height;
    bool aspect;
    int shaped_width, shaped_height;
  };
  // Only one side grows. 320x200 is too flat for 4:3, so its height becomes 320 * 3 / 4 = 240;
  // 1280x1024 is too tall, so its width becomes 1024 * 4 / 3 = 1365, rounded down. Without the
  // aspect flag the size stays as it is.
  for (const Case c : {Case{320, 200, true, 320, 240}, Case{640, 400, true, 640, 480}, Case{1280, 1024, true, 1365, 1024},
                       Case{640, 480, true, 640, 480}, Case{320, 200, false, 320, 200}, Case{1280, 1024, false, 1280, 1024}}) {
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + (c.aspect ? "" : " square");
    platform::ScreenSnapshot screen;
    screen.width = c.width;
    screen.height = c.height;
    // Row y and column x of the screen in colours of their own: (x + y) % 4 picks one of four.
    for (int i = 0; i < 4; ++i) screen.dac[static_cast<std::size_t>(i) * 3] = static_cast<std::uint8_t>(i * 20);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) screen.pixels.push_back(static_cast<std::uint8_t>((x + y) % 4));
    const platform::RgbImage shaped = platform::shaped_picture(screen, c.aspect);
    ASSERT_EQ(shaped.width, c.shaped_width) << label;
    ASSERT_EQ(shaped.height, c.shaped_height) << label;
    // Down the first column and along the first row every screen pixel shows, in order.
    std::vector<std::uint8_t> column, row;
    // The red byte is enough, as the four colours differ only in red.
    for (int y = 0; y < shaped.height; ++y) column.push_back(shaped.rgb[static_cast<std::size_t>(y) * shaped.width * 3]);
    for (int x = 0; x < shaped.width; ++x) row.push_back(shaped.rgb[static_cast<std::size_t>(x) * 3]);
    // Neighbouring screen pixels always differ, so dropping repeats leaves one entry for each
    // screen row that shows. For 320x200 the 240 rows must shrink back to 200; a lost row would
    // give fewer.
    column.erase(std::unique(column.begin(), column.end()), column.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    EXPECT_EQ(column.size(), static_cast<std::size_t>(c.height)) << label;
    EXPECT_EQ(row.size(), static_cast<std::size_t>(c.width)) << label;
  }
}

TEST(SharingScreenshot, ADatedNameHoldsTheLocalDateTimeAndTheMachineMilliseconds) {
  // tm_year counts from 1900 and tm_mon from 0, so this is 2 January 2026, 03:04:05.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 3;
  local.tm_min = 4;
  local.tm_sec = 5;
  platform::MachineTime at = 0;
  ASSERT_TRUE(platform::parse_seconds("12.25", at));
  EXPECT_EQ(platform::dated_shot_name(local, at), "shot-20260102-030405-12250.png");
}

}  // namespace
