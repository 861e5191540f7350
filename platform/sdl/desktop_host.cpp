#include "platform/sdl/desktop_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/screen_shot.h"
#include "platform/sdl/scan_codes.h"
#include "platform/stop_signals.h"
#include "platform/wav_file.h"

namespace platform {

namespace {

constexpr int refresh_interval_ms = 8;  // the main thread looks for a new picture at ~120 Hz

[[noreturn]] void cannot_start(const std::string& message, int code) {
  std::fprintf(stderr, "zephyra: %s\n", message.c_str());
  throw ProgramExit{code};
}

SDL_Rect letterbox(int window_w, int window_h, int aw, int ah) {
  SDL_Rect r{0, 0, window_w, window_h};
  if (static_cast<long long>(window_w) * ah > static_cast<long long>(window_h) * aw) {
    r.w = static_cast<int>(static_cast<long long>(window_h) * aw / ah);
    r.x = (window_w - r.w) / 2;
  } else {
    r.h = static_cast<int>(static_cast<long long>(window_w) * ah / aw);
    r.y = (window_h - r.h) / 2;
  }
  return r;
}

}  // namespace

DesktopHost::DesktopHost(const Options& options, const HostFacts& facts)
    : MachineCore(options, facts), start_(Clock::now()), workers_(options.threads) {
  if (!options.wav.empty()) cannot_start("--wav is for the headless host; add --headless", 2);
  shots_ = options.shots;
  std::sort(shots_.begin(), shots_.end());
  if (!shots_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.shot_dir, ec);
    if (ec) cannot_start("cannot make the shot folder " + options.shot_dir + ": " + ec.message(), 2);
  }
  if (!options.video.empty()) start_video();

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    cannot_start(std::string("cannot open a window (") + SDL_GetError() + "); run 'zephyra --headless' to play without a display", 1);
  window_ = SDL_CreateWindow("Zephyra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    const std::string why = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    cannot_start("cannot open a window (" + why + "); run 'zephyra --headless' to play without a display", 1);
  }
  if (options.fullscreen) toggle_fullscreen();

  if (options.sound) audio_.open("zephyra");
}

DesktopHost::~DesktopHost() {
  audio_.close();
  if (sharp_target_) SDL_DestroyTexture(sharp_target_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// --- Time ---

MachineTime DesktopHost::now() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  return static_cast<MachineTime>(elapsed) * pit_clock_hz / 1000000000ull;
}

DesktopHost::Clock::time_point DesktopHost::real_time(MachineTime t) const {
  const std::uint64_t whole = t / pit_clock_hz;
  const std::uint64_t rest = t % pit_clock_hz;
  return start_ + std::chrono::seconds(whole) + std::chrono::nanoseconds(rest * 1000000000ull / pit_clock_hz);
}

void DesktopHost::timer_reprogrammed() {
  ++timer_generation_;
  timer_wake_.notify_all();
}

void DesktopHost::timer_thread() {
  std::uint64_t generation = timer_generation_;
  MachineTime next = timer_programmed_at() + timer_period();
  while (!timer_stop_) {
    {
      std::unique_lock lock(timer_mutex_);
      timer_wake_.wait_until(lock, real_time(next), [&] { return timer_stop_ || generation != timer_generation_; });
    }
    if (timer_stop_) break;
    if (generation != timer_generation_) {
      generation = timer_generation_;
      next = timer_programmed_at() + timer_period();
      continue;
    }
    if (now() < next) continue;
    {
      std::lock_guard interrupts(interrupt_flag_);
      raise_timer_interrupt();
    }
    // Deadlines are absolute, so ticks never drift; a late thread catches up tick by tick.
    next += timer_period();
    wake_.notify_all();
  }
}

// --- Waiting (demo thread) ---

void DesktopHost::check_stop() {
  if (stop_signal_received()) stop_requested_ = true;
  if (stop_requested_ && !stop_delivered_) {
    stop_delivered_ = true;
    throw StopRequest{};
  }
}

void DesktopHost::sleep_until(MachineTime t, bool wake_on_event) {
  std::unique_lock lock(wake_mutex_);
  if (wake_on_event) wake_.wait_until(lock, real_time(t));
  else wake_.wait_until(lock, real_time(t), [&] { return stop_requested_.load() || now() >= t; });
}

void DesktopHost::publish_screen() {
  ScreenSnapshot screen = snapshot();
  std::lock_guard lock(published_mutex_);
  // An unchanged screen is not sent again: the main thread has nothing new to draw.
  if (screen.width == published_.width && screen.height == published_.height && screen.dac == published_.dac &&
      screen.pixels == published_.pixels && screen.pointer_shown == published_.pointer_shown &&
      screen.pointer_x == published_.pointer_x && screen.pointer_y == published_.pointer_y)
    return;
  published_ = std::move(screen);
  published_fresh_ = true;
}

void DesktopHost::wait_retrace_start() {
  const MachineTime t = now();
  std::uint64_t k = t * retrace_hz / pit_clock_hz;
  while (retrace_edge(k) <= t) ++k;
  publish_screen();
  sleep_until(retrace_edge(k), false);
  last_published_edge_ = k;
  check_stop();
}

void DesktopHost::idle() {
  // A polling loop shows its screen once a retrace and sleeps until a tick, input or the next
  // retrace edge.
  const MachineTime t = now();
  const std::uint64_t k = t * retrace_hz / pit_clock_hz;
  if (k != last_published_edge_) {
    publish_screen();
    last_published_edge_ = k;
  }
  sleep_until(retrace_edge(k + 1), true);
  check_stop();
}

void DesktopHost::busy_wait(std::uint32_t iterations) {
  const MachineTime until = now() + busy_wait_duration(iterations);
  publish_screen();
  sleep_until(until, false);
  check_stop();
}

// --- The main thread ---

int DesktopHost::run(const std::function<void(Machine&)>& program) {
  std::atomic<bool> done{false};
  int code = 0;
  timer_ = std::thread([this] { timer_thread(); });
  std::thread demo([&] {
    code = run_to_exit_code(program, *this);
    {
      // The timer thread must not reach the program's scheduler once the program is gone.
      std::lock_guard interrupts(interrupt_flag_);
      restore_system_timer();
    }
    done = true;
  });

  while (!done) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, refresh_interval_ms)) {
      handle_event(event);
      while (SDL_PollEvent(&event)) handle_event(event);
    }
    const MachineTime t = now();
    if (next_script_time() <= t) {
      play_script_until(t);
      wake_.notify_all();
    }
    if (options_.until && t >= *options_.until) stop_requested_ = true;
    if (stop_signal_received()) stop_requested_ = true;
    if (stop_requested_) wake_.notify_all();
    play_sound();
    present();
    record_video(t);
    while (next_shot_ < shots_.size() && shots_[next_shot_] <= t) take_shot(shots_[next_shot_++]);
  }
  demo.join();
  timer_stop_ = true;
  timer_wake_.notify_all();
  timer_.join();
  code = finish_video(code);
  finish_trace(code);
  return code;
}

void DesktopHost::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      redraw_ = true;  // resized, exposed or moved between screens: draw the picture again
      break;
    case SDL_QUIT:
      stop_requested_ = true;
      wake_.notify_all();
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
        if (!event.key.repeat) save_screenshot();
        break;
      }
      if (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)) {
        if (!event.key.repeat) toggle_fullscreen();
        break;
      }
      if (event.key.repeat) break;
      if (const KeyCodes k = set1_codes(event.key.keysym.scancode); k.make != 0) {
        press_key(k.make, k.ascii);
        wake_.notify_all();
      }
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == SDL_SCANCODE_F12) break;  // the screenshot key is ours
      if (const KeyCodes k = set1_codes(event.key.keysym.scancode); k.make != 0) release_key(k.make);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int ww = 0, wh = 0, aw = 0, ah = 0;
      SDL_GetRendererOutputSize(renderer_, &ww, &wh);
      int window_w = 0, window_h = 0;
      SDL_GetWindowSize(window_, &window_w, &window_h);
      if (shown_.width == 0 || window_w == 0 || window_h == 0) break;
      screen_aspect(shown_.width, shown_.height, options_.aspect_correction, aw, ah);
      const SDL_Rect r = letterbox(window_w, window_h, aw, ah);
      const int mx = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
      const int my = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
      if (r.w > 0 && r.h > 0) move_pointer((mx - r.x) * shown_.width / r.w, (my - r.y) * shown_.height / r.h);
      if (event.type != SDL_MOUSEMOTION) {
        const std::uint16_t bit = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (event.type == SDL_MOUSEBUTTONDOWN)
          press_mouse_button(bit);
        else
          release_mouse_button(bit);
      }
      wake_.notify_all();
      break;
    }
    default:
      break;
  }
}

void DesktopHost::play_sound() {
  EmulatedSoundCard* card = sound_card();
  if (!card) return;
  pcm_.clear();
  card->take_output_until(now(), pcm_);
  if (video_.is_open()) video_.add_sound(pcm_.data(), pcm_.size() / 2);
  audio_.queue(pcm_);
}

void DesktopHost::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  redraw_ = true;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopHost::present() {
  bool fresh = false;
  {
    std::lock_guard lock(published_mutex_);
    if (published_fresh_) {
      shown_ = published_;
      published_fresh_ = false;
      fresh = true;
    }
  }
  if (shown_.width == 0 || (!fresh && !redraw_)) return;
  redraw_ = false;
  if (fresh || !texture_) {
    if (!texture_ || texture_width_ != shown_.width || texture_height_ != shown_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, shown_.width,
                                   shown_.height);
      texture_width_ = shown_.width;
      texture_height_ = shown_.height;
    }
    std::vector<std::uint32_t> pixels;
    compose_screen(shown_, pixels);
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), shown_.width * 4);
  }
  SDL_ShowCursor(shown_.pointer_shown ? SDL_DISABLE : SDL_ENABLE);

  int window_w = 0, window_h = 0, aw = 0, ah = 0;
  SDL_GetRendererOutputSize(renderer_, &window_w, &window_h);
  screen_aspect(shown_.width, shown_.height, options_.aspect_correction, aw, ah);
  const SDL_Rect dest = letterbox(window_w, window_h, aw, ah);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (options_.scaling == Scaling::sharp) {
    // Whole-number nearest scaling first, then a smooth step to the window's size.
    const int kx = std::max(1, dest.w / shown_.width), ky = std::max(1, dest.h / shown_.height);
    const int sw = shown_.width * kx, sh = shown_.height * ky;
    if (!sharp_target_ || sharp_width_ != sw || sharp_height_ != sh) {
      if (sharp_target_) SDL_DestroyTexture(sharp_target_);
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
      sharp_target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      sharp_width_ = sw;
      sharp_height_ = sh;
    }
    if (sharp_target_) {
      SDL_SetRenderTarget(renderer_, sharp_target_);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, sharp_target_, nullptr, &dest);
    }
  } else {
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
}

void DesktopHost::take_shot(MachineTime at) { save_shot(shown_, options_.shot_dir, at); }

void DesktopHost::save_screenshot() {
  if (shown_.width == 0) return;  // nothing on the screen yet
  const std::time_t wall = std::time(nullptr);
  std::tm local{};
  localtime_r(&wall, &local);
  const std::filesystem::path path = std::filesystem::path(options_.shot_dir) / dated_shot_name(local, now());
  std::error_code ec;
  std::filesystem::create_directories(options_.shot_dir, ec);
  std::string error;
  if (ec) error = "cannot make the shot folder " + options_.shot_dir + ": " + ec.message();
  else if (write_png(path.string(), snapshot_picture(shown_), error)) {
    std::printf("zephyra: screenshot saved as %s\n", path.c_str());
    std::fflush(stdout);
    return;
  }
  std::fprintf(stderr, "zephyra: cannot save the screenshot: %s\n", error.c_str());
}

// --- Video ---

void DesktopHost::start_video() {
  std::string error;
  const ModeSize size = video_canvas_size(options_.resolution);
  if (!video_.start(options_.video, size, error)) cannot_start(error, 1);
  video_canvas_.emplace(size, options_.aspect_correction);
}

void DesktopHost::record_video(MachineTime t) {
  if (!video_.is_open()) return;
  // A late main thread shows one picture across several edges: so does the video, which keeps
  // it in step with the sound.
  for (; retrace_edge(next_video_edge_) <= t; ++next_video_edge_) video_.add_frame(video_canvas_->draw(shown_));
  const std::uint64_t sound_due = t * output_rate / pit_clock_hz;
  if (!sound_card() && sound_due > video_.sound_frames())
    video_.add_silence(static_cast<std::size_t>(sound_due - video_.sound_frames()));
  if (!video_.healthy() && !video_trouble_told_) {
    std::fprintf(stderr, "zephyra: ffmpeg stopped taking the video; the demo plays on without it\n");
    video_trouble_told_ = true;
  }
}

int DesktopHost::finish_video(int code) {
  if (!video_.is_open()) return code;
  std::string error;
  if (video_.finish(error)) return code;
  std::fprintf(stderr, "zephyra: --video %s: %s\n", options_.video.c_str(), error.c_str());
  return code == 0 ? 1 : code;
}

}  // namespace platform
