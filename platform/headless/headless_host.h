// The deterministic host: virtual machine time that advances only while the program waits, every
// due tick run in order on the program's own thread, scripted input, screenshots and sound
// rendered in machine time. The same command line gives the same trace, pictures and sound.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/machine_core.h"
#include "platform/render_progress.h"
#include "platform/video_canvas.h"
#include "platform/video_export.h"
#include "platform/wav_file.h"
#include "platform/worker_pool.h"

namespace platform {

// The whole demo lasts about seven minutes of machine time. A run still going after an hour is
// waiting for something that will never come (a key no script presses): it is stopped, and exits
// with status 1.
inline constexpr MachineTime headless_time_limit = 3600ull * pit_clock_hz;

class HeadlessHost final : public MachineCore {
 public:
  // Throws ProgramExit{2} with a message on standard error for a bad script, {1} for an output
  // that cannot be opened.
  HeadlessHost(const Options& options, const HostFacts& facts);

  // Runs the program to its end; returns its exit code.
  int run(const std::function<void(Machine&)>& program);

  void disable_interrupts() override { interrupts_enabled_ = false; }
  void enable_interrupts() override;
  void wait_retrace_start() override;
  void idle() override;
  // Ends the run (exit status 1) when the script has nothing more to come and no --until will.
  void idle_for_input(std::string_view waiting_for) override;
  void busy_wait(std::uint32_t iterations) override;
  bool keyboard_can_answer() override;
  MachineTime now() const override { return now_; }
  // Why --wav could not be written, once run() has ended with an output fault.
  std::string wav_error() const { return wav_.error(); }
  PartRunner& part_runner() override { return workers_; }

  // Called each time machine time has moved on, before a stop is delivered: a host around the
  // run (the browser's page) shows the screen and lets its own events run. Nothing the hook does
  // reaches the machine, so the run stays the same.
  void set_progress_hook(std::function<void()> hook) { progress_hook_ = std::move(hook); }

 private:
  void wait_for_key() override;
  void timer_reprogrammed() override { next_tick_ = now_ + timer_period(); }
  // Processes every event up to and including target, in time order, then stands at target.
  void advance_to(MachineTime target);
  MachineTime next_event_time() const;
  void run_tick();
  void take_shot(MachineTime at);
  void render_sound_to(MachineTime t, bool final);
  void write_sound(const std::int16_t* interleaved, std::size_t frames);
  void write_silence(std::size_t frames);
  // --video: frame k is the screen at retrace edge k, sent once time has moved past the edge, so
  // that the video ends with the sound when the run ends on an edge.
  void start_video();
  void take_video_frame();
  void send_video_frame();
  // A video that could not be finished is an output fault.
  void finish_video();

  MachineTime now_ = 0;
  MachineTime next_tick_ = dos_timer_divisor;
  bool interrupts_enabled_ = true;
  bool tick_pending_ = false;
  bool in_tick_ = false;
  std::vector<MachineTime> shots_;
  std::size_t next_shot_ = 0;
  bool stop_requested_ = false;
  bool stuck_ = false;  // the run waited for what could never come: it ends with exit status 1
  bool stop_delivered_ = false;
  WavFile wav_;
  std::uint64_t sound_frames_ = 0;
  std::vector<std::int16_t> pcm_;
  VideoExport video_;
  std::optional<VideoCanvas> video_canvas_;
  std::uint64_t next_video_edge_ = 0;
  ScreenSnapshot video_frame_;
  bool video_frame_waiting_ = false;
  RenderProgress progress_;
  WorkerPool workers_;
  std::function<void()> progress_hook_;
};

}  // namespace platform
