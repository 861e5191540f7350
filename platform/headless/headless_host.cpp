#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/screen_shot.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

// The first retrace boundary (start or end of a retrace) after t.
MachineTime next_retrace_boundary(MachineTime t) {
  const std::uint64_t k = t * retrace_hz / pit_clock_hz;
  for (std::uint64_t j = k == 0 ? 0 : k - 1; j <= k + 2; ++j) {
    if (retrace_edge(j) > t) return retrace_edge(j);
    if (retrace_edge(j) + retrace_length > t) return retrace_edge(j) + retrace_length;
  }
  return retrace_edge(k + 2);
}

MachineTime next_retrace_start(MachineTime t) {
  std::uint64_t k = t * retrace_hz / pit_clock_hz;
  while (retrace_edge(k) <= t) ++k;
  return retrace_edge(k);
}

// An output that cannot even be opened is said before the demo starts.
[[noreturn]] void cannot_write(const std::string& message) {
  std::fprintf(stderr, "zephyra: %s\n", message.c_str());
  throw ProgramExit{1};
}

}  // namespace

HeadlessHost::HeadlessHost(const Options& options, const HostFacts& facts)
    : MachineCore(options, facts), workers_(options.threads) {
  std::string error;
  // Nobody sits at a headless run's menu: without a line to take and without a scripted click or
  // Escape to answer it, it takes line 1 rather than wait for ever.
  if (options.resolution == 0 && !script_answers_menu()) answer_menu_with(headless_default_resolution);
  shots_ = options.shots;
  std::sort(shots_.begin(), shots_.end());
  if (!shots_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.shot_dir, ec);
    if (ec) cannot_write("cannot make the shot folder " + options.shot_dir + ": " + ec.message());
    if (access(options.shot_dir.c_str(), W_OK) != 0)
      cannot_write("cannot write into the shot folder " + options.shot_dir + ": " + std::strerror(errno));
  }
  if (!options.wav.empty() && !wav_.open(options.wav, error)) cannot_write("cannot write --wav " + error);
  if (!options.video.empty()) start_video();
}

int HeadlessHost::run(const std::function<void(Machine&)>& program) {
  int code = run_to_exit_code(program, *this);
  if (stuck_ && code == 0) code = 1;
  restore_system_timer();
  // Shots due at the final instant show the screen as the program left it.
  while (next_shot_ < shots_.size() && shots_[next_shot_] <= now_) take_shot(shots_[next_shot_++]);
  if (next_shot_ < shots_.size())
    std::fprintf(stderr, "zephyra: the run ended at %.3f s, before %zu of the screenshots\n",
                 static_cast<double>(now_) / pit_clock_hz, shots_.size() - next_shot_);
  render_sound_to(now_, true);
  if (wav_.is_open() && !wav_.close()) output_fault("--wav", "cannot write --wav " + options_.wav + ": " + wav_.error());
  finish_video();
  return finish_trace(code);
}

void HeadlessHost::enable_interrupts() {
  interrupts_enabled_ = true;
  // A tick that came due while interrupts were off waited in the interrupt controller.
  if (tick_pending_) {
    tick_pending_ = false;
    run_tick();
  }
}

void HeadlessHost::run_tick() {
  if (!interrupts_enabled_ || in_tick_) {
    tick_pending_ = true;
    return;
  }
  in_tick_ = true;
  raise_timer_interrupt();
  in_tick_ = false;
}

MachineTime HeadlessHost::next_event_time() const {
  MachineTime t = next_tick_;
  t = std::min(t, next_script_time());
  if (next_shot_ < shots_.size()) t = std::min(t, shots_[next_shot_]);
  if (options_.until && !stop_requested_) t = std::min(t, *options_.until);
  if (video_.is_open()) t = std::min(t, retrace_edge(next_video_edge_));
  return t;
}

void HeadlessHost::advance_to(MachineTime target) {
  end_console_line();
  for (MachineTime t = next_event_time(); t <= target; t = next_event_time()) {
    now_ = std::max(now_, t);
    // Input first, so that a tick or a shot at the same instant sees it.
    play_script_until(now_);
    while (next_tick_ <= now_) {
      next_tick_ += timer_period();
      run_tick();
    }
    while (next_shot_ < shots_.size() && shots_[next_shot_] <= now_) take_shot(shots_[next_shot_++]);
    if (video_.is_open() && retrace_edge(next_video_edge_) <= now_) take_video_frame();
    if (options_.until && !stop_requested_ && *options_.until <= now_) stop_requested_ = true;
  }
  now_ = std::max(now_, target);
  render_sound_to(now_, false);
  if (progress_hook_) progress_hook_();
  if (stop_signal_received()) stop_requested_ = true;
  if (now_ >= headless_time_limit && !stop_requested_) {
    std::fprintf(stderr, "zephyra: an hour of machine time has passed with the program still waiting; stopping it\n");
    stop_requested_ = true;
    stuck_ = true;
  }
  if (stop_requested_ && !stop_delivered_) {
    stop_delivered_ = true;
    throw StopRequest{};
  }
}

void HeadlessHost::take_shot(MachineTime at) { save_shot_of(snapshot(), at); }

void HeadlessHost::render_sound_to(MachineTime t, bool final) {
  // The sound holds exactly floor(t * 44100 / 1193181) frames at machine time t: the card's own
  // count may run a frame ahead (kept for the next call) or trail by its resampler's few samples
  // (made up with silence at the end).
  const std::uint64_t due = t * output_rate / pit_clock_hz;
  if (EmulatedSoundCard* card = sound_card()) card->take_output_until(t, pcm_);
  const std::size_t ready = std::min<std::uint64_t>(pcm_.size() / 2, due - std::min(due, sound_frames_));
  write_sound(pcm_.data(), ready);
  pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(ready * 2));
  sound_frames_ += ready;
  if ((final || !sound_card()) && due > sound_frames_) {
    write_silence(static_cast<std::size_t>(due - sound_frames_));
    sound_frames_ = due;
  }
}

void HeadlessHost::write_sound(const std::int16_t* interleaved, std::size_t frames) {
  if (wav_.is_open()) wav_.append(interleaved, frames);
  if (video_.is_open()) video_.add_sound(interleaved, frames);
}

void HeadlessHost::write_silence(std::size_t frames) {
  if (wav_.is_open()) wav_.append_silence(frames);
  if (video_.is_open()) video_.add_silence(frames);
}

// --- Video ---

void HeadlessHost::start_video() {
  std::string error;
  const ModeSize size = video_canvas_size(options_.resolution, options_.aspect_correction);
  if (!video_.start(options_.video, size, error)) {
    std::fprintf(stderr, "zephyra: %s\n", error.c_str());
    throw ProgramExit{1};
  }
  video_canvas_.emplace(size, options_.aspect_correction);
  progress_.start(options_.until ? *options_.until : demo_length, isatty(STDERR_FILENO) == 1);
}

void HeadlessHost::take_video_frame() {
  // The frame of the previous edge is complete now that time has moved on.
  send_video_frame();
  video_frame_ = snapshot();
  video_frame_waiting_ = true;
  ++next_video_edge_;
  progress_.update(now_);
  // Without ffmpeg the video cannot go on: the run ends, and finish_video says why in one line.
  if (!video_.healthy()) stop_requested_ = true;
}

void HeadlessHost::send_video_frame() {
  if (!video_frame_waiting_) return;
  video_.add_frame(video_canvas_->draw(video_frame_));
  video_frame_waiting_ = false;
}

void HeadlessHost::finish_video() {
  if (!video_.is_open()) return;
  // The last edge's frame belongs to the video only when the run went on past it; a run that
  // ended before any edge passed still shows its last screen for one frame.
  if (video_frame_waiting_ && retrace_edge(next_video_edge_ - 1) < now_) send_video_frame();
  if (video_.frames() == 0) {
    video_frame_ = snapshot();
    video_frame_waiting_ = true;
    send_video_frame();
    video_.add_silence(retrace_edge(1) * output_rate / pit_clock_hz);
  }
  progress_.finish(now_);
  std::string error;
  if (!video_.finish(error)) output_fault("--video", "--video " + options_.video + ": " + error);
}

void HeadlessHost::wait_retrace_start() { advance_to(next_retrace_start(now_)); }

void HeadlessHost::idle() {
  const MachineTime target = std::min(next_event_time(), next_retrace_boundary(now_));
  advance_to(std::max(target, now_ + 1));
}

void HeadlessHost::idle_for_input(std::string_view waiting_for) {
  const bool input_to_come = next_script_time() != ~MachineTime{0};
  const bool end_to_come = options_.until && !stop_requested_;
  if (!input_to_come && !end_to_come && !stop_requested_) {
    std::fprintf(stderr, "zephyra: %.*s, and the --keys script has nothing more to come; ending the run\n",
                 static_cast<int>(waiting_for.size()), waiting_for.data());
    stop_requested_ = true;
    stuck_ = true;
  }
  idle();
}

void HeadlessHost::busy_wait(std::uint32_t iterations) {
  const MachineTime duration = busy_wait_duration(iterations);
  advance_to(now_ + std::max<MachineTime>(duration, 1));
}

bool HeadlessHost::keyboard_can_answer() { return script_key_ahead(); }

void HeadlessHost::wait_for_key() {
  if (keyboard_can_answer()) {
    idle();
    return;
  }
  // No script key is left to come: the wait would never end, so Enter is taken as pressed.
  inject_bios_key(0x1C0D);
}

}  // namespace platform
