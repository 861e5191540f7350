// The desktop host: a real SDL2 window, keyboard, mouse and audio device in real time. The demo
// runs on its own thread; a timer thread raises IRQ 0 at absolute deadlines; the process's main
// thread owns SDL, turns input into the machine's codes and shows the screen at its refresh.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/input_script.h"
#include "platform/machine_core.h"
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
  void publish_screen();

  void timer_thread();
  void handle_event(const SDL_Event& event);
  void present();
  void toggle_fullscreen();
  // Moves the card's new sound into the device's queue.
  void play_sound();
  void take_shot(MachineTime at);
  // F12: what the window shows, as a dated PNG in --shot-dir; the demo never sees the key.
  void save_screenshot();
  // --video: the shown picture at every retrace edge that has passed, and the sound played.
  void start_video();
  void record_video(MachineTime t);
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

  // The screen as the demo thread last published it, for the main thread to show.
  std::mutex published_mutex_;
  ScreenSnapshot published_;
  bool published_fresh_ = false;
  ScreenSnapshot shown_;  // main thread only
  std::uint64_t last_published_edge_ = ~std::uint64_t{0};

  std::vector<MachineTime> shots_;
  std::size_t next_shot_ = 0;

  VideoExport video_;  // main thread only
  std::optional<VideoCanvas> video_canvas_;
  std::uint64_t next_video_edge_ = 0;
  bool video_trouble_told_ = false;

  WorkerPool workers_;  // the demo thread draws large frames with them
};

}  // namespace platform
