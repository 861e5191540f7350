#include "platform/web/page_watch.h"

#include "platform/web/page.h"

namespace platform::web {

namespace {

// About one frame of a 60 Hz display between two looks at the page.
constexpr double frame_ms = 16.0;

}  // namespace

void watch_in_page(HeadlessHost& host) {
  if (!in_page()) return;
  host.set_progress_hook([&host, last = clock_ms()]() mutable {
    const double t = clock_ms();
    if (t - last < frame_ms) return;
    last = t;
    show_screen(host.snapshot(), host.options().aspect_correction);
    yield_to_page(0);
  });
}

}  // namespace platform::web
