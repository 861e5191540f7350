#include "platform/sdl/desktop_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void push_motion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void push_leave() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_LEAVE;
  SDL_PushEvent(&event);
}

TEST(DesktopHost, TheSystemCursorShowsOverTheTextScreenAndBesideThePictureButNeverOverIt) {
  struct Step {
    const char* where;
    bool text_mode;
    int x, y;  // in the 960x720 window; x < 0: the pointer leaves the window
    bool cursor;
  };
  // With square pixels 320x200 stands 960x600 in the window, between bars 60 high.
  const std::vector<Step> steps = {
      {"over the text screen", true, 480, 360, true},
      {"over the picture", false, 480, 360, false},
      {"on the bar above the picture", false, 480, 30, true},
      {"back over the picture's first row", false, 480, 60, false},
      {"out of the window", false, -1, -1, true},
      {"over the picture's last row", false, 480, 659, false},
      {"on the bar below", false, 480, 660, true},
  };
  platform::Options options;
  options.sound = false;
  options.echo_console = false;
  options.aspect_correction = false;
  platform::DesktopHost host(options, platform::HostFacts{});
  std::vector<int> seen;
  host.run([&](platform::Machine& m) {
    for (const Step& s : steps) {
      m.bios_set_mode(s.text_mode ? platform::text_mode_3 : platform::vga_mode_13);
      if (!s.text_mode) m.vga_memory()[0] ^= 1;  // a new picture each step
      // The window shows the mode first, then the pointer comes.
      for (int i = 0; i < 4; ++i) m.wait_retrace_start();
      if (s.x < 0) push_leave();
      else push_motion(s.x, s.y);
      for (int i = 0; i < 4; ++i) m.wait_retrace_start();
      seen.push_back(SDL_ShowCursor(SDL_QUERY));
    }
  });
  ASSERT_EQ(seen.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(seen[i] == SDL_ENABLE, steps[i].cursor) << steps[i].where;
}

}  // namespace
