// When the desktop host looks for a picture to show. Where presenting waits for the display's
// vertical sync, just before each refresh, so the picture shown is the newest one finished in
// time; elsewhere (no vsync, or a display such as Xvfb that has none), on a timer at the display's
// rate, or at the demo's own 70 Hz when the display gives no rate. Deadlines that pass unserved are
// skipped, never made up in a burst.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using Nanoseconds = std::int64_t;  // on the host's steady clock

// Whether back-to-back presents waited for the refresh: most of their intervals last one.
bool presents_wait_for_refresh(std::vector<Nanoseconds> intervals, int refresh_hz);

class PresentPacer {
 public:
  // A timer: deadlines at origin + delay + k / rate_hz seconds, k = 0, 1, ...
  static PresentPacer timer(int rate_hz, Nanoseconds origin, Nanoseconds delay);
  // Vsync at rate_hz, its phase not yet known: deadlines every refresh from now on until a present
  // tells when the refresh comes.
  static PresentPacer vsync(int rate_hz, Nanoseconds now);

  Nanoseconds deadline() const { return next_; }
  bool follows_vsync() const { return vsync_; }
  int rate_hz() const { return rate_hz_; }
  // Moves on to the first deadline after now.
  void pass(Nanoseconds now);
  // Vsync: a present returned at `returned`, when the refresh came; drawing took draw_time. The
  // next deadline is a refresh later, early by the drawing time and a margin.
  void refreshed(Nanoseconds returned, Nanoseconds draw_time);

 private:
  PresentPacer(int rate_hz, bool vsync, Nanoseconds origin, Nanoseconds next);
  Nanoseconds period() const { return 1'000'000'000 / rate_hz_; }

  int rate_hz_;
  bool vsync_;
  Nanoseconds origin_;  // timer: where deadline 0 falls
  Nanoseconds next_;
  Nanoseconds lead_;    // vsync: how long before the refresh drawing starts
};

}  // namespace platform
