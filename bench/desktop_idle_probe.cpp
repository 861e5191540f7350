// How much of a core the desktop host spends while the program only waits: three seconds of
// retrace waits on a 640x480 picture, then three seconds of a polling hold. Prints the CPU time
// of the whole process (all threads) as a share of the wall time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/host_facts.h"
#include "platform/sdl/desktop_host.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  platform::Options options;
  options.sound = false;
  platform::DesktopHost host(options, platform::read_host_facts());
  double retrace_share = 0, hold_share = 0;
  host.run([&](platform::Machine& m) {
    m.vesa_set_mode(0x101);
    std::uint8_t* screen = m.open_video_window();
    for (int i = 0; i < 640 * 480; ++i) screen[i] = static_cast<std::uint8_t>(i * 7 / 640);
    const auto measure = [&](auto&& wait) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = cpu_seconds();
      while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) wait();
      return (cpu_seconds() - cpu) / 3.0;
    };
    retrace_share = measure([&] { m.wait_retrace_start(); });
    hold_share = measure([&] { m.idle(); });
  });
  std::printf("desktop host while waiting: %.1f%% of a core at retrace waits, %.1f%% in a polling hold\n",
              100 * retrace_share, 100 * hold_share);
  return 0;
}
