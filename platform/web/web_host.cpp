/*
 * Runs the program, the timer's ticks, the input and the sound on one thread by doing the outside
 * work inside the program's waits. Those waits end in sleep_until, which alternates catch_up with
 * a yield to the page. A program that computes without waiting gets no page input meanwhile, and
 * the ticks it missed are made up at its next wait. A stop is only noted in catch_up and leaves
 * the wait as a StopRequest.
 */
#include "platform/web/web_host.h"

#include <algorithm>

#include "platform/key_table.h"
#include "platform/web/page.h"

namespace platform {

namespace {

// The division rounds down, so k may name an edge at or before t; the loop steps to the first one
// after it, and a call made right on an edge gets the next.
MachineTime next_retrace_start(MachineTime t) {
  std::uint64_t k = t * retrace_hz / pit_clock_hz;
  while (retrace_edge(k) <= t) ++k;
  return retrace_edge(k);
}

// The page's timers fire a few milliseconds late at best; waking a little early and then
// yielding again costs less than a late retrace.
int sleep_ms(MachineTime from, MachineTime to) {
  if (to <= from) return 0;
  return static_cast<int>((to - from) * 1000 / pit_clock_hz);
}

bool same_screen(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  return a.width == b.width && a.height == b.height && a.dac == b.dac && a.pixels == b.pixels &&
         a.pointer_shown == b.pointer_shown && a.pointer_x == b.pointer_x && a.pointer_y == b.pointer_y;
}

}  // namespace

WebHost::WebHost(const Options& options, const HostFacts& facts)
    : MachineCore(options, facts), start_ms_(web::clock_ms()) {}

MachineTime WebHost::clock_now() const {
  const double ms = web::clock_ms() - start_ms_;
  const auto us = static_cast<std::uint64_t>(ms < 0 ? 0 : ms * 1000.0);
  return us * pit_clock_hz / 1000000;
}

int WebHost::run(const std::function<void(Machine&)>& program) {
  int code = run_to_exit_code(program, *this);
  restore_system_timer();
  // The last screen (the closing text) stays on the canvas, and the last notes are played.
  show_if_changed();
  if (EmulatedSoundCard* card = sound_card()) {
    pcm_.clear();
    card->take_output_until(clock_now(), pcm_);
    web::queue_sound(pcm_);
  }
  finish_trace(code);
  return code;
}

void WebHost::enable_interrupts() {
  interrupts_enabled_ = true;
  // A tick that came due while interrupts were off waited in the interrupt controller.
  if (tick_pending_) {
    // Cleared first because run_tick sets it again when this is called from inside a tick.
    tick_pending_ = false;
    run_tick(pending_tick_time_);
  }
}

void WebHost::run_tick(MachineTime due) {
  if (!interrupts_enabled_ || in_tick_) {
    // One waiting tick is kept, with the earliest time: ticks due at 100 and 200 with interrupts
    // off run as one, for 100.
    if (!tick_pending_) pending_tick_time_ = due;
    tick_pending_ = true;
    return;
  }
  in_tick_ = true;
  // A held tick may be older than the last one run; its time is raised so that now() does not go
  // backwards between ticks.
  tick_time_ = std::max(due, tick_time_);
  raise_timer_interrupt();
  in_tick_ = false;
}

void WebHost::take_page_input() {
  web::PageInput input;
  while (web::next_input(input)) {
    input_arrived_ = true;
    switch (input.kind) {
      case web::PageInput::Kind::key_down:
        if (const KeyCodes k = set1_codes_of_code(input.code); k.make != 0) press_key(k.make, k.ascii);
        break;
      case web::PageInput::Kind::key_up:
        if (const KeyCodes k = set1_codes_of_code(input.code); k.make != 0) release_key(k.make);
        break;
      case web::PageInput::Kind::pointer_move:
        move_pointer(input.x, input.y);
        break;
      case web::PageInput::Kind::button_down:
        move_pointer(input.x, input.y);
        press_mouse_button(input.button);
        break;
      case web::PageInput::Kind::button_up:
        move_pointer(input.x, input.y);
        release_mouse_button(input.button);
        break;
    }
  }
}

void WebHost::catch_up() {
  take_page_input();
  const MachineTime t = clock_now();
  play_script_until(t);
  while (next_tick_ <= t) {
    const MachineTime due = next_tick_;
    // Moved on before the tick runs, because its handler may reprogram the timer and so replace
    // next_tick_. With next_tick_ 100, a period of 50 and t 210, ticks run for 100, 150 and 200,
    // leaving 250.
    next_tick_ += timer_period();
    run_tick(due);
  }
  if (options_.until && t >= *options_.until) stop_requested_ = true;
  // Comes after the ticks, so that what they wrote to the card is in the sound taken up to t.
  if (EmulatedSoundCard* card = sound_card()) {
    pcm_.clear();
    card->take_output_until(t, pcm_);
    web::queue_sound(pcm_);
  }
}

void WebHost::check_stop() {
  if (stop_requested_ && !stop_delivered_) {
    // Set before the throw so that it happens once: a program that waits again while it winds up
    // gets through, and sleep_until no longer yields.
    stop_delivered_ = true;
    throw StopRequest{};
  }
}

void WebHost::sleep_until(MachineTime t, bool wake_on_input) {
  input_arrived_ = false;
  for (;;) {
    catch_up();
    const MachineTime now_t = clock_now();
    if (stop_requested_ || now_t >= t || (wake_on_input && input_arrived_)) break;
    web::yield_to_page(sleep_ms(now_t, std::min({t, next_tick_, next_script_time()})));
  }
  check_stop();
}

void WebHost::show_if_changed() {
  ScreenSnapshot screen = snapshot();
  if (same_screen(screen, shown_)) return;
  shown_ = std::move(screen);
  canvas_.show(shown_, options_.aspect_correction);
}

void WebHost::wait_retrace_start() {
  show_if_changed();
  const MachineTime target = next_retrace_start(clock_now());
  // The same sum as in idle(), so a poll right at that edge does not show the screen a second
  // time.
  last_shown_edge_ = target * retrace_hz / pit_clock_hz;
  sleep_until(target, false);
}

void WebHost::idle() {
  // A polling loop shows its screen once a retrace and sleeps until a tick, input or the next
  // retrace edge.
  const MachineTime t = clock_now();
  const std::uint64_t k = t * retrace_hz / pit_clock_hz;
  if (k != last_shown_edge_) {
    show_if_changed();
    last_shown_edge_ = k;
  }
  sleep_until(std::min(retrace_edge(k + 1), next_tick_), true);
}

void WebHost::busy_wait(std::uint32_t iterations) {
  // Taken before the screen is shown, so the time spent drawing counts towards the wait.
  const MachineTime until = clock_now() + busy_wait_duration(iterations);
  show_if_changed();
  sleep_until(until, false);
}

}  // namespace platform
