#include "platform/sdl/desktop_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/screen_shot.h"
#include "platform/sdl/scan_codes.h"
#include "platform/sdl/x11_errors.h"
#include "platform/stop_signals.h"
#include "platform/wav_file.h"

namespace platform {

namespace {

// Without vsync the timer looks for a picture this long after its deadline's retrace, so that a
// picture made for it is surely there.
constexpr Nanoseconds timer_delay = 1'000'000;
// Back-to-back presents timed to see whether presenting waits for the refresh.
constexpr int vsync_probe_presents = 8;
// Pictures on their way to the video, three seconds of them, before the oldest gives way.
constexpr std::size_t video_queue_limit = 3 * retrace_hz;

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

bool same_picture(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  return a.width == b.width && a.height == b.height && a.dac == b.dac && a.pixels == b.pixels &&
         a.pointer_shown == b.pointer_shown && a.pointer_x == b.pointer_x && a.pointer_y == b.pointer_y &&
         a.text_mode == b.text_mode;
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
    if (ec) cannot_start("cannot make the shot folder " + options.shot_dir + ": " + ec.message(), 1);
  }
  if (!options.video.empty()) start_video();

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
  catch_x11_errors();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    cannot_start(std::string("cannot open a window (") + SDL_GetError() + "); run 'zephyra --headless' to play without a display", 1);
  window_ = SDL_CreateWindow("Zephyra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    const std::string why = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    cannot_start("cannot open a window (" + why + "); run 'zephyra --headless' to play without a display", 1);
  }
  watch_x11_window(window_);
  if (options.fullscreen) toggle_fullscreen();
  if (const char* log = std::getenv("ZEPHYRA_PRESENT_LOG"); log && *log) {
    present_log_ = std::fopen(log, "w");
    if (!present_log_) std::fprintf(stderr, "zephyra: cannot write the present log %s; playing on without it\n", log);
  }
  choose_pacing();

  if (options.sound) audio_.open("zephyra");
}

DesktopHost::~DesktopHost() {
  if (present_log_) std::fclose(present_log_);
  audio_.close();
  // A window lost from outside has nothing left to free: SDL would wait for ever for the server
  // to say it hid the window, and with the server gone another request on a connection of SDL's
  // own would end the process with Xlib's status 1.
  if (x11_window_lost()) return;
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
  end_console_line();
  std::unique_lock lock(wake_mutex_);
  if (wake_on_event) wake_.wait_until(lock, real_time(t));
  else wake_.wait_until(lock, real_time(t), [&] { return stop_requested_.load() || now() >= t; });
}

void DesktopHost::publish_screen() {
  auto screen = std::make_shared<const ScreenSnapshot>(snapshot());
  // An unchanged screen is not sent again: the main thread has nothing new to draw.
  if (published_ && same_picture(*screen, *published_)) return;
  published_ = screen;
  // What the demo has drawn shows from the next retrace on.
  const MachineTime t = now();
  std::uint64_t edge = t * retrace_hz / pit_clock_hz;
  while (retrace_edge(edge) <= t) ++edge;
  std::lock_guard lock(published_mutex_);
  pictures_.add(edge, screen);
  if (options_.video.empty()) return;
  if (!video_pictures_.empty() && video_pictures_.back().edge >= edge) {
    video_pictures_.back().screen = std::move(screen);
    return;
  }
  video_pictures_.push_back(MadePicture{edge, pictures_.made(), std::move(screen)});
  if (video_pictures_.size() > video_queue_limit) {
    // ffmpeg has fallen seconds behind: the video shows the picture before this one instead.
    video_pictures_.pop_front();
    ++video_pictures_dropped_;
  }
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
    handle_events_until(pacer_->deadline());
    const MachineTime t = now();
    if (next_script_time() <= t) {
      play_script_until(t);
      wake_.notify_all();
    }
    if (options_.until && t >= *options_.until) stop_requested_ = true;
    if (stop_signal_received()) stop_requested_ = true;
    // A window destroyed from outside ends the demo as a closed one does.
    if (x11_window_lost()) stop_requested_ = true;
    if (stop_requested_) wake_.notify_all();
    play_sound();
    // A picture may be on its way to the last retrace still: the video waits a retrace for it.
    record_video(t > retrace_edge(1) ? t - retrace_edge(1) : 0);
    if (steady_now() >= pacer_->deadline()) {
      if (x11_window_lost()) pacer_->pass(steady_now());  // nothing left to show on
      else present();
    }
    while (next_shot_ < shots_.size() && shots_[next_shot_] <= t) take_shot(shots_[next_shot_++]);
  }
  demo.join();
  timer_stop_ = true;
  timer_wake_.notify_all();
  timer_.join();
  play_sound();
  record_video(now());
  code = finish_video(code);
  code = finish_trace(code);
  if (present_log_) {
    std::lock_guard lock(published_mutex_);
    std::fprintf(present_log_, "# made=%llu never_shown=%llu\n", static_cast<unsigned long long>(pictures_.made()),
                 static_cast<unsigned long long>(pictures_.never_shown()));
    std::fclose(present_log_);
    present_log_ = nullptr;
  }
  return code;
}

Nanoseconds DesktopHost::steady_now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

Nanoseconds DesktopHost::start_ns() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(start_.time_since_epoch()).count();
}

void DesktopHost::handle_events_until(Nanoseconds deadline) {
  SDL_Event event;
  const Nanoseconds left = deadline - steady_now();
  // Whole milliseconds, rounded up: a wake-up a little late, never early.
  const int ms = left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
  if (SDL_WaitEventTimeout(&event, ms)) {
    handle_event(event);
    while (SDL_PollEvent(&event)) handle_event(event);
  }
}

void DesktopHost::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      redraw_ = true;  // resized, exposed or moved between screens: draw the picture again
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        pointer_over_picture_ = false;
        update_cursor();
      }
      if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) follow_display_rate();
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
      const ScreenSnapshot& screen = *shown_.screen;
      int window_w = 0, window_h = 0, aw = 0, ah = 0;
      SDL_GetWindowSize(window_, &window_w, &window_h);
      if (screen.width == 0 || window_w == 0 || window_h == 0) break;
      screen_aspect(screen.width, screen.height, options_.aspect_correction, aw, ah);
      const SDL_Rect r = letterbox(window_w, window_h, aw, ah);
      const int mx = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
      const int my = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
      pointer_over_picture_ = mx >= r.x && mx < r.x + r.w && my >= r.y && my < r.y + r.h;
      update_cursor();
      if (r.w > 0 && r.h > 0) move_pointer((mx - r.x) * screen.width / r.w, (my - r.y) * screen.height / r.h);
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
  if (pacer_) follow_display_rate();
}

void DesktopHost::follow_display_rate() {
  // Another display, or fullscreen on one of another rate: the pacing keeps its kind.
  const int refresh_hz = display_refresh_hz();
  if (pacer_->follows_vsync()) {
    if (refresh_hz > 0 && refresh_hz != pacer_->rate_hz()) pacer_ = PresentPacer::vsync(refresh_hz, steady_now());
    return;
  }
  const int rate = refresh_hz > 0 ? refresh_hz : static_cast<int>(retrace_hz);
  if (rate == pacer_->rate_hz()) return;
  pacer_ = PresentPacer::timer(rate, start_ns(), timer_delay);
}

void DesktopHost::update_cursor() {
  // The system's arrow where the demo has no picture or shows its text screen; never over the
  // scenes, where the demo's own pointer (or none) belongs.
  const bool wanted = shown_.screen->text_mode || !pointer_over_picture_;
  if (wanted == system_cursor_shown_) return;
  system_cursor_shown_ = wanted;
  SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
}

int DesktopHost::display_refresh_hz() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 0;  // unknown: Xvfb and some drivers say nothing
}

void DesktopHost::choose_pacing() {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const int refresh_hz = display_refresh_hz();
  bool vsync = false;
  if ((info.flags & SDL_RENDERER_PRESENTVSYNC) && refresh_hz > 0) {
    // A driver may accept vsync and not wait for it: time a few black presents to see.
    std::vector<Nanoseconds> intervals;
    Nanoseconds last = 0;
    for (int i = 0; i < vsync_probe_presents; ++i) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
      const Nanoseconds t = steady_now();
      if (i >= 2) intervals.push_back(t - last);  // the first ones may wait for the window to map
      last = t;
    }
    vsync = presents_wait_for_refresh(intervals, refresh_hz);
  }
  // Without a refresh to follow, a driver's own throttle (Mesa waits 16 ms a swap under Xvfb) would
  // only hold the timer back.
  if (!vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC)) SDL_RenderSetVSync(renderer_, 0);
  // Where the display gives no rate, the timer runs at the demo's own, on its retrace edges.
  pacer_ = vsync ? PresentPacer::vsync(refresh_hz, steady_now())
                 : PresentPacer::timer(refresh_hz > 0 ? refresh_hz : static_cast<int>(retrace_hz), start_ns(), timer_delay);
  if (present_log_)
    std::fprintf(present_log_, "# pacing=%s rate=%d display_rate=%d renderer=%s fullscreen=%d\n",
                 vsync ? "vsync" : "timer", pacer_->rate_hz(), refresh_hz, info.name ? info.name : "?", fullscreen_ ? 1 : 0);
}

void DesktopHost::present() {
  const MachineTime t = now();
  std::optional<MadePicture> due;
  {
    std::lock_guard lock(published_mutex_);
    due = pictures_.take_due(t * retrace_hz / pit_clock_hz);
  }
  const bool fresh = due.has_value();
  if (fresh) shown_ = std::move(*due);
  const ScreenSnapshot& screen = *shown_.screen;
  if (screen.width == 0 || (!fresh && !redraw_)) {
    pacer_->pass(steady_now());
    return;
  }
  redraw_ = false;
  const Nanoseconds began = steady_now();
  draw(screen, fresh);
  const Nanoseconds drawn = steady_now();
  SDL_RenderPresent(renderer_);
  const Nanoseconds returned = steady_now();
  log_present(drawn, shown_, fresh, drawn - began, returned - drawn);
  if (pacer_->follows_vsync()) pacer_->refreshed(returned, drawn - began);
  else pacer_->pass(returned);
}

void DesktopHost::log_present(Nanoseconds at, const MadePicture& picture, bool fresh, Nanoseconds draw_time,
                              Nanoseconds present_time) {
  if (!present_log_) return;
  const Nanoseconds since_start = at - start_ns();
  // When the picture went to the display (microseconds since start), its number, the retrace it
  // was made for, the retrace now, whether it is new or shown again, and how long drawing and
  // presenting took (microseconds).
  std::fprintf(present_log_, "%lld %llu %llu %llu %s %lld %lld\n", static_cast<long long>(since_start / 1000),
               static_cast<unsigned long long>(picture.serial), static_cast<unsigned long long>(picture.edge),
               static_cast<unsigned long long>(now() * retrace_hz / pit_clock_hz), fresh ? "new" : "again",
               static_cast<long long>(draw_time / 1000), static_cast<long long>(present_time / 1000));
}

void DesktopHost::draw(const ScreenSnapshot& screen, bool fresh) {
  if (fresh || !texture_) {
    if (!texture_ || texture_width_ != screen.width || texture_height_ != screen.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                   screen.height);
      texture_width_ = screen.width;
      texture_height_ = screen.height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      compose_screen(screen, static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch) / 4);
      SDL_UnlockTexture(texture_);
    }
  }
  update_cursor();

  int window_w = 0, window_h = 0, aw = 0, ah = 0;
  SDL_GetRendererOutputSize(renderer_, &window_w, &window_h);
  screen_aspect(screen.width, screen.height, options_.aspect_correction, aw, ah);
  const SDL_Rect dest = letterbox(window_w, window_h, aw, ah);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (options_.scaling == Scaling::sharp) {
    // Whole-number nearest scaling first, then a smooth step to the window's size.
    const int kx = std::max(1, dest.w / screen.width), ky = std::max(1, dest.h / screen.height);
    const int sw = screen.width * kx, sh = screen.height * ky;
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
}

void DesktopHost::take_shot(MachineTime at) { save_shot_of(*shown_.screen, at); }

void DesktopHost::save_screenshot() {
  if (shown_.screen->width == 0) return;  // nothing on the screen yet
  const std::time_t wall = std::time(nullptr);
  std::tm local{};
  localtime_r(&wall, &local);
  const std::filesystem::path path = std::filesystem::path(options_.shot_dir) / dated_shot_name(local, now());
  std::error_code ec;
  std::filesystem::create_directories(options_.shot_dir, ec);
  std::string error;
  if (ec) error = "cannot make the shot folder " + options_.shot_dir + ": " + ec.message();
  else if (write_png(path.string(), shaped_picture(*shown_.screen, options_.aspect_correction), error)) {
    std::printf("zephyra: screenshot saved as %s\n", path.c_str());
    std::fflush(stdout);
    return;
  }
  std::fprintf(stderr, "zephyra: cannot save the screenshot: %s\n", error.c_str());
}

// --- Video ---

void DesktopHost::start_video() {
  std::string error;
  const ModeSize size = video_canvas_size(options_.resolution, options_.aspect_correction);
  if (!video_.start(options_.video, size, error)) cannot_start(error, 1);
  video_canvas_.emplace(size, options_.aspect_correction);
}

void DesktopHost::record_video(MachineTime settled) {
  if (!video_.is_open()) return;
  std::deque<MadePicture> made;
  {
    std::lock_guard lock(published_mutex_);
    made.swap(video_pictures_);
  }
  // Every retrace shows the newest picture made for it or before it, as on the screen.
  for (MadePicture& picture : made) {
    for (; next_video_edge_ < picture.edge; ++next_video_edge_) add_video_frame(*video_screen_, true);
    video_screen_ = std::move(picture.screen);
    video_frame_ = nullptr;
    if (next_video_edge_ == picture.edge) {
      add_video_frame(*video_screen_, false);
      ++next_video_edge_;
    }
  }
  for (; retrace_edge(next_video_edge_) <= settled; ++next_video_edge_) add_video_frame(*video_screen_, true);
  const std::uint64_t sound_due = settled * output_rate / pit_clock_hz;
  if (!sound_card() && sound_due > video_.sound_frames())
    video_.add_silence(static_cast<std::size_t>(sound_due - video_.sound_frames()));
  if (!video_.healthy() && !video_trouble_told_) {
    std::fprintf(stderr, "zephyra: ffmpeg stopped taking the video; the demo plays on without it\n");
    video_trouble_told_ = true;
  }
}

void DesktopHost::add_video_frame(const ScreenSnapshot& screen, bool repeat) {
  // A held screen is the canvas's last picture again: no need to draw it anew.
  if (!repeat || !video_frame_) video_frame_ = &video_canvas_->draw(screen);
  video_.add_frame(*video_frame_);
}

int DesktopHost::finish_video(int code) {
  if (!video_.is_open()) return code;
  if (video_pictures_dropped_ > 0)
    std::fprintf(stderr, "zephyra: ffmpeg fell behind; the video repeats the picture before %llu of the demo's\n",
                 static_cast<unsigned long long>(video_pictures_dropped_));
  std::string error;
  if (video_.finish(error)) return code;
  std::fprintf(stderr, "zephyra: --video %s: %s\n", options_.video.c_str(), error.c_str());
  return code == 0 ? 1 : code;
}

}  // namespace platform
