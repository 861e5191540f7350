// The desktop host: a real SDL2 window, keyboard, mouse and audio device in real time. The demo
// runs on its own thread; a timer thread raises IRQ 0 at absolute deadlines; the process's main
// thread owns SDL, turns input into the machine's codes and shows the screen at the display's
// refresh: on its vertical sync where presenting waits for it, else on a timer at its rate.
// ZEPHYRA_PRESENT_LOG=FILE writes a line for every present (scripts/present-stats.sh reads it).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/input_script.h"
#include "platform/machine_core.h"
#include "platform/picture_queue.h"
#include "platform/present_pacer.h"
#include "platform/sdl/audio_queue.h"
#include "platform/video_canvas.h"
#include "platform/video_export.h"
#include "platform/worker_pool.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class DesktopHost final : public MachineCore {
 public:
  // Throws ProgramExit{1} with a message when no window can be opened, {2} for a bad script.
  DesktopHost(const Options& options, const HostFacts& facts);
  ~DesktopHost() override;

  int run(const std::function<void(Machine&)>& program);

  void disable_interrupts() override { interrupt_flag_.lock(); }
  void enable_interrupts() override { interrupt_flag_.unlock(); }
  void wait_retrace_start() override;
  void idle() override;
  void busy_wait(std::uint32_t iterations) override;
  bool keyboard_can_answer() override { return true; }
  MachineTime now() const override;
  PartRunner& part_runner() override { return workers_; }

 private:
  using Clock = std::chrono::steady_clock;

  void wait_for_key() override { idle(); }
  void timer_reprogrammed() override;
  Clock::time_point real_time(MachineTime t) const;
  // Sleeps until t (or until woken by a tick or input, when woken_early is allowed).
  void sleep_until(MachineTime t, bool wake_on_event);
  void check_stop();
  // Hands the screen, if it changed, to the main thread and the video, for the next retrace.
  void publish_screen();
  // The steady clock, and the machine's time 0 on it.
  Nanoseconds steady_now() const;
  Nanoseconds start_ns() const;

  void timer_thread();
  // Handles the events that come until the deadline (or at once, when it has passed).
  void handle_events_until(Nanoseconds deadline);
  void handle_event(const SDL_Event& event);
  // Picks the pacing: vsync when the renderer has it and presents are seen to wait for it.
  void choose_pacing();
  int display_refresh_hz() const;
  // Shows the newest picture due at this retrace (or the shown one again when the window needs
  // it), then moves the pacer on.
  void present();
  void draw(const ScreenSnapshot& screen, bool fresh);
  void log_present(Nanoseconds at, const MadePicture& picture, bool fresh, Nanoseconds draw_time,
                   Nanoseconds present_time);
  void toggle_fullscreen();
  void follow_display_rate();
  // Shows or hides the system's mouse cursor for where the pointer is and what the demo shows.
  void update_cursor();
  // Moves the card's new sound into the device's queue.
  void play_sound();
  void take_shot(MachineTime at);
  // F12: what the window shows, as a dated PNG in --shot-dir; the demo never sees the key.
  void save_screenshot();
  // --video: the shown picture at every retrace edge that has passed, and the sound played.
  void start_video();
  // Writes the frames of every retrace up to `settled` (a picture still on its way to a later
  // one waits), and the sound so far.
  void record_video(MachineTime settled);
  void add_video_frame(const ScreenSnapshot& screen, bool repeat);
  int finish_video(int code);

  Clock::time_point start_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* sharp_target_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  int sharp_width_ = 0, sharp_height_ = 0;
  AudioQueue audio_;
  std::vector<std::int16_t> pcm_;
  bool fullscreen_ = false;
  bool redraw_ = true;  // main thread only: the window needs the picture again
  bool pointer_over_picture_ = false;  // main thread only
  bool system_cursor_shown_ = true;    // main thread only

  // "Interrupts disabled" is this lock: a tick holds it while it runs.
  std::recursive_mutex interrupt_flag_;
  std::thread timer_;
  std::atomic<bool> timer_stop_{false};
  std::mutex timer_mutex_;
  std::condition_variable timer_wake_;
  std::atomic<std::uint64_t> timer_generation_{0};

  // The demo thread sleeps on this; ticks, input and stop requests wake it.
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stop_requested_{false};
  bool stop_delivered_ = false;  // demo thread only

  // The pictures the demo thread finished, for the main thread to show and record.
  std::mutex published_mutex_;
  PictureQueue pictures_;
  std::deque<MadePicture> video_pictures_;
  std::uint64_t video_pictures_dropped_ = 0;
  std::shared_ptr<const ScreenSnapshot> published_;  // demo thread only: the last one sent
  std::uint64_t last_published_edge_ = ~std::uint64_t{0};

  // Main thread only: what the window shows, and when to look for the next picture.
  MadePicture shown_{0, 0, std::make_shared<ScreenSnapshot>()};
  std::optional<PresentPacer> pacer_;
  std::FILE* present_log_ = nullptr;

  std::vector<MachineTime> shots_;
  std::size_t next_shot_ = 0;

  VideoExport video_;  // main thread only
  std::optional<VideoCanvas> video_canvas_;
  std::shared_ptr<const ScreenSnapshot> video_screen_ = std::make_shared<ScreenSnapshot>();
  const std::vector<std::uint8_t>* video_frame_ = nullptr;  // the canvas's picture of video_screen_
  std::uint64_t next_video_edge_ = 0;
  bool video_trouble_told_ = false;

  WorkerPool workers_;  // the demo thread draws large frames with them
};

}  // namespace platform
