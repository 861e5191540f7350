/*
 * Turns machine time done and wall-clock time spent into a status line with an estimate of what is
 * left. start sets the clock, update redraws when shown and due, and finish closes a line that was
 * drawn.
 */
#include "platform/render_progress.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr auto redraw_interval = std::chrono::milliseconds(250);

std::string duration_text(double seconds) {
  // Rounding comes before the unit is chosen, so 59.6 reads "1 min 00 s", not "60 s".
  const long whole = std::max(0L, static_cast<long>(seconds + 0.5));
  char text[32];
  if (whole < 60) std::snprintf(text, sizeof text, "%ld s", whole);
  else if (whole < 3600) std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  else std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
  return text;
}

}  // namespace

std::string progress_line(MachineTime done, MachineTime length, double elapsed) {
  // At least 1, so the division below never meets zero; capping done then holds the fraction to 1.
  length = std::max<MachineTime>(length, 1);
  done = std::min(done, length);
  const double fraction = static_cast<double>(done) / static_cast<double>(length);
  char head[80];
  std::snprintf(head, sizeof head, "zephyra: video %3d%% (%.1f s of %.1f s), ", static_cast<int>(fraction * 100),
                static_cast<double>(done) / pit_clock_hz, static_cast<double>(length) / pit_clock_hz);
  // The first second or percent says too little about the rate to promise anything.
  if (elapsed < 1.0 || fraction < 0.01) return std::string(head) + "estimating the time left";
  // The rest is taken to run at the average rate so far: 30 s spent on a quarter gives 30 * 0.75 /
  // 0.25 = 90, "1 min 30 s".
  return std::string(head) + "about " + duration_text(elapsed * (1.0 - fraction) / fraction) + " left";
}

void RenderProgress::start(MachineTime length, bool shown) {
  length_ = length;
  shown_ = shown;
  started_ = Clock::now();
  // One interval back, so that the first update draws at once.
  last_drawn_ = started_ - redraw_interval;
}

void RenderProgress::update(MachineTime done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - last_drawn_ < redraw_interval) return;
  draw(done, now);
}

void RenderProgress::draw(MachineTime done, Clock::time_point now) {
  last_drawn_ = now;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  // Back to the start of the line, and clear what a longer line left behind.
  std::fprintf(stderr, "\r%s\033[K", progress_line(done, length_, elapsed).c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void RenderProgress::finish(MachineTime done) {
  // With no line drawn there is none to end, so a repeated finish prints nothing.
  if (!drawn_) return;
  draw(done, Clock::now());
  std::fputc('\n', stderr);
  drawn_ = false;
}

}  // namespace platform
