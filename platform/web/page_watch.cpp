#include "platform/web/page_watch.h"

#include "platform/web/page.h"

namespace platform::web {

namespace {

// About one frame of a 60 Hz display between two looks at the page.
constexpr double frame_ms = 16.0;

}  // namespace

int run_watched(HeadlessHost& host, const std::function<void(Machine&)>& program) {
  if (!in_page()) return host.run(program);
  host.set_progress_hook([&host, last = clock_ms()]() mutable {
    const double t = clock_ms();
    if (t - last < frame_ms) return;
    last = t;
    show_screen(host.snapshot(), host.options().aspect_correction);
    yield_to_page(0);
  });
  const int code = host.run(program);
  show_screen(host.snapshot(), host.options().aspect_correction);
  return code;
}

}  // namespace platform::web
