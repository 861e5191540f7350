// The run as a video file: raw rgb24 frames at 70 a second and the 44100 Hz stereo sound go down
// two pipes to an ffmpeg process, which encodes and muxes them. ffmpeg is started from an argument
// vector, never through a shell, and the file name reaches it as a plain file path.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/machine_core.h"

namespace platform {

// The message when ffmpeg is not on the PATH; it names the package that brings it.
inline constexpr const char* ffmpeg_missing_message =
    "--video needs ffmpeg, which is not installed (on Debian: apt-get install ffmpeg)";

// The full path of an executable found on the PATH, or empty.
std::string find_on_path(const std::string& program, const std::string& path_variable);

// ffmpeg's arguments (after the program name) for a video of width x height at 70 frames a
// second, with the frames on file descriptor 3 and the sound on 4.
std::vector<std::string> ffmpeg_arguments(const std::string& output, ModeSize size);

// How long ffmpeg may go without taking a byte that waits for it, and how long it may take to end
// once both streams are closed, before the video is given up and ffmpeg is stopped.
struct VideoPatience {
  std::chrono::milliseconds stalled{20000};
  std::chrono::milliseconds ending{60000};
};

class VideoExport {
 public:
  VideoExport() = default;
  explicit VideoExport(VideoPatience patience) : patience_(patience) {}
  VideoExport(const VideoExport&) = delete;
  VideoExport& operator=(const VideoExport&) = delete;
  ~VideoExport();

  // Starts ffmpeg writing to path; false with a message when it is missing or cannot start.
  bool start(const std::string& path, ModeSize size, std::string& error);
  bool is_open() const { return pid_ > 0; }
  // False once ffmpeg has gone or stopped taking input: the video cannot be finished any more.
  bool healthy() const { return !broken_ && !stalled_; }

  // One frame of width * height * 3 bytes.
  void add_frame(const std::vector<std::uint8_t>& rgb);
  // Interleaved stereo sound.
  void add_sound(const std::int16_t* interleaved, std::size_t frames);
  void add_silence(std::size_t frames);
  std::uint64_t frames() const { return frames_; }
  std::uint64_t sound_frames() const { return sound_frames_; }

  // Sends what is left, closing each stream as soon as it has gone, and waits for ffmpeg to end;
  // false with a message when the video was not made. Every wait is bounded: ffmpeg stalling,
  // not ending or a stop signal arriving meanwhile stops ffmpeg and gives the video up.
  bool finish(std::string& error);

 private:
  // What is still to go down one pipe: the chunks as they were queued, the first one partly
  // written, so that nothing sent is kept and nothing waiting is moved.
  struct Stream {
    int fd = -1;
    std::deque<std::vector<std::uint8_t>> chunks;
    std::size_t front_sent = 0;  // bytes of the first chunk already written
    std::size_t bytes_waiting = 0;
    std::size_t waiting() const { return bytes_waiting; }
  };

  using Clock = std::chrono::steady_clock;

  void queue(Stream& stream, const std::uint8_t* bytes, std::size_t count);
  // Writes to whichever pipe ffmpeg can take, until each stream has at most limit bytes waiting.
  // It waits only while a stream is over the limit, and not past a stall or a new stop signal.
  void pump(std::size_t limit);
  // Writes what one poll finds room for; false when nothing could be written within wait.
  bool write_ready(bool close_when_empty, std::chrono::milliseconds wait);
  // Sends everything that waits, each stream closed once it is empty (ffmpeg may be reading one
  // to its end before it takes the rest of the other); false with a message when it gave up.
  bool drain(unsigned stop_signals, std::string& error);
  // Reaps ffmpeg within the patience for ending; false (ffmpeg stopped) when it did not end.
  bool wait_for_exit(unsigned stop_signals, int& status, std::string& error);
  // Ends ffmpeg and everything it started, and reaps it.
  void stop_ffmpeg();
  void close_streams();

  VideoPatience patience_;
  pid_t pid_ = -1;
  Stream video_;
  Stream sound_;
  bool broken_ = false;
  bool stalled_ = false;  // ffmpeg stopped reading without going away
  std::size_t frame_bytes_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t sound_frames_ = 0;
};

}  // namespace platform
