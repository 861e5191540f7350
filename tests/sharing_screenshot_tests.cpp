#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/screen_shot.h"
#include "platform/sdl/desktop_host.h"
#include "test_support.h"

namespace {

void push_key(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "shot-" 8 digits "-" 6 digits "-" digits ".png"; '9' in the pattern stands for any digit.
bool matches(const std::string& name, const std::string& pattern) {
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i]) return false;
  return true;
}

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
  testing::internal::CaptureStdout();
  {
    platform::DesktopHost host(options, platform::HostFacts{});
    host.run([](platform::Machine& m) {
      m.bios_set_mode(platform::vga_mode_13);
      std::fill_n(m.vga_memory(), 320 * 200, 1);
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
  ASSERT_EQ(shots.size(), 1u);
  const std::string name = shots[0].filename().string();
  const std::size_t fixed = std::string("shot-20260102-030405-.png").size();
  ASSERT_GT(name.size(), fixed) << name;
  const std::size_t digits = name.size() - fixed;
  EXPECT_TRUE(matches(name, "shot-20999999-999999-" + std::string(digits, '9') + ".png")) << name;
  EXPECT_NE(out.find("saved as " + shots[0].string()), std::string::npos) << out;
  const std::string png = contents(shots[0].string());
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(big_endian(png, 16), 320u);
  EXPECT_EQ(big_endian(png, 20), 200u);

  const std::string trace = contents(options.trace);
  EXPECT_EQ(trace.find("key code=88"), std::string::npos) << "F12 reached the demo";
  EXPECT_NE(trace.find("key code=30"), std::string::npos) << "the other key did not";
}

TEST(SharingScreenshot, ADatedNameHoldsTheLocalDateTimeAndTheMachineMilliseconds) {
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
