// The run as a video file: raw rgb24 frames at 70 a second and the 44100 Hz stereo sound go down
// two pipes to an ffmpeg process, which encodes and muxes them. ffmpeg is started from an argument
// vector, never through a shell, and the file name reaches it as a plain file path.
#pragma once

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

class VideoExport {
 public:
  VideoExport() = default;
  VideoExport(const VideoExport&) = delete;
  VideoExport& operator=(const VideoExport&) = delete;
  ~VideoExport();

  // Starts ffmpeg writing to path; false with a message when it is missing or cannot start.
  bool start(const std::string& path, ModeSize size, std::string& error);
  bool is_open() const { return pid_ > 0; }
  // False once ffmpeg has stopped taking input: the video cannot be finished any more.
  bool healthy() const { return !broken_; }

  // One frame of width * height * 3 bytes.
  void add_frame(const std::vector<std::uint8_t>& rgb);
  // Interleaved stereo sound.
  void add_sound(const std::int16_t* interleaved, std::size_t frames);
  void add_silence(std::size_t frames);
  std::uint64_t frames() const { return frames_; }
  std::uint64_t sound_frames() const { return sound_frames_; }

  // Sends what is left, ends both streams and waits for ffmpeg; false with a message when the
  // video was not made.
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

  void queue(Stream& stream, const std::uint8_t* bytes, std::size_t count);
  // Writes to whichever pipe ffmpeg can take, until each stream has at most limit bytes waiting.
  void pump(std::size_t limit);
  void close_streams();

  pid_t pid_ = -1;
  Stream video_;
  Stream sound_;
  bool broken_ = false;
  std::size_t frame_bytes_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t sound_frames_ = 0;
};

}  // namespace platform
