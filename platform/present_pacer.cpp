#include "platform/present_pacer.h"

#include <algorithm>

namespace platform {

namespace {

constexpr Nanoseconds second = 1'000'000'000;
constexpr Nanoseconds margin = 2'000'000;     // vsync: the wake-up's own lateness, and some
constexpr Nanoseconds lead_decay = 100'000;  // a slow drawing raises the lead at once; it falls back by this a present

}  // namespace

bool presents_wait_for_refresh(std::vector<Nanoseconds> intervals, int refresh_hz) {
  if (intervals.empty() || refresh_hz <= 0) return false;
  std::sort(intervals.begin(), intervals.end());
  // Three quarters of a refresh leaves room for a clock that runs a little off its stated rate.
  return intervals[intervals.size() / 2] * 4 >= 3 * second / refresh_hz;
}

PresentPacer::PresentPacer(int rate_hz, bool vsync, Nanoseconds origin, Nanoseconds next)
    : rate_hz_(std::max(rate_hz, 1)), vsync_(vsync), origin_(origin), next_(next), lead_(margin) {}

PresentPacer PresentPacer::timer(int rate_hz, Nanoseconds origin, Nanoseconds delay) {
  return PresentPacer(rate_hz, false, origin + delay, origin + delay);
}

PresentPacer PresentPacer::vsync(int rate_hz, Nanoseconds now) { return PresentPacer(rate_hz, true, now, now); }

void PresentPacer::pass(Nanoseconds now) {
  if (now < next_) return;
  if (vsync_) {
    // No present since: the refresh keeps its phase, one period after another.
    next_ += ((now - next_) / period() + 1) * period();
    return;
  }
  // Deadline k falls at origin + k * second / rate, exactly, whatever the rate divides into.
  const Nanoseconds k = (now - origin_) * rate_hz_ / second + 1;
  next_ = origin_ + k * second / rate_hz_;
  if (next_ <= now) next_ = origin_ + (k + 1) * second / rate_hz_;
}

void PresentPacer::refreshed(Nanoseconds returned, Nanoseconds draw_time) {
  if (!vsync_) return;
  lead_ = std::clamp(std::max(draw_time + margin, lead_ - lead_decay), margin, period() / 2);
  next_ = returned + period() - lead_;
}

}  // namespace platform
