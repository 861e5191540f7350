#include "platform/web/page_watch.h"

#include "platform/web/page.h"

namespace platform::web {

namespace {

// Each look at the page costs the run a yield and a picture: thirty a second are plenty to watch.
constexpr double frame_ms = 33.0;

}  // namespace

int run_watched(HeadlessHost& host, const std::function<void(Machine&)>& program) {
  if (!in_page()) return host.run(program);
  Canvas canvas;
  host.set_progress_hook([&host, &canvas, last = clock_ms()]() mutable {
    const double t = clock_ms();
    if (t - last < frame_ms) return;
    last = t;
    canvas.show(host.snapshot(), host.options().aspect_correction);
    yield_to_page(0);
  });
  const int code = host.run(program);
  canvas.show(host.snapshot(), host.options().aspect_correction);
  return code;
}

}  // namespace platform::web
