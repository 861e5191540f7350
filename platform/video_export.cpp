#include "platform/video_export.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/stop_signals.h"
#include "platform/wav_file.h"

extern char** environ;

namespace platform {

namespace {

constexpr int frames_fd = 3;  // where ffmpeg finds the pictures
constexpr int sound_fd = 4;   // and the sound
// This many frames may wait in memory for ffmpeg before the run waits for it.
constexpr std::size_t frames_in_flight = 16;
// Waits for ffmpeg come in slices this long, so that a stall or a stop signal is seen in time.
constexpr std::chrono::milliseconds poll_slice{100};

std::string seconds_text(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A descriptor at 10 or above, so that moving the read ends to 3 and 4 in the child cannot
// overwrite one with the other.
int high_descriptor(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return high;
}

}  // namespace

std::string find_on_path(const std::string& program, const std::string& path_variable) {
  std::size_t start = 0;
  while (start <= path_variable.size()) {
    const std::size_t colon = std::min(path_variable.find(':', start), path_variable.size());
    // An empty PATH entry means the current folder.
    std::string candidate = colon == start ? std::string(".") : path_variable.substr(start, colon - start);
    candidate += '/';
    candidate += program;
    if (is_executable_file(candidate)) return candidate;
    start = colon + 1;
  }
  return {};
}

std::vector<std::string> ffmpeg_arguments(const std::string& output, ModeSize size) {
  return {
      "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
      // Each input says all there is to know about it: ffmpeg must not read ahead to probe one
      // (seconds of sound) while we wait for it to take the other.
      // The pictures: raw rgb24 at the retrace rate.
      "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pixel_format", "rgb24",
      "-video_size", std::to_string(size.width) + "x" + std::to_string(size.height),
      "-framerate", std::to_string(retrace_hz), "-i", "pipe:" + std::to_string(frames_fd),
      // The sound: what the WAV file would hold.
      "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar", std::to_string(output_rate), "-ac", "2", "-i", "pipe:" + std::to_string(sound_fd),
      "-map", "0:v", "-map", "1:a",
      // 4:2:0 is what every player can show; the quality options are ignored by encoders that
      // do not know them.
      "-pix_fmt", "yuv420p", "-preset:v", "veryfast", "-crf:v", "18",
      // "file:" keeps the name a plain file name: no protocol ("pipe:1", "http://") and no
      // option (a leading '-') can be read into it. The extension still picks the format.
      "file:" + output,
  };
}

VideoExport::~VideoExport() {
  if (!is_open()) return;
  // Torn down without finish(): ffmpeg gets the end of both streams and a bounded while to go.
  close_streams();
  int status = 0;
  std::string ignored;
  wait_for_exit(stop_signal_count(), status, ignored);
}

bool VideoExport::start(const std::string& path, ModeSize size, std::string& error) {
  // A folder that cannot take the file is said at once, not after ffmpeg has started.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
    error = std::string("cannot write ").append(path).append(": ").append(std::strerror(errno));
    return false;
  }
  const char* path_variable = std::getenv("PATH");
  const std::string ffmpeg = find_on_path("ffmpeg", path_variable ? path_variable : "/usr/bin:/bin");
  if (ffmpeg.empty()) {
    error = ffmpeg_missing_message;
    return false;
  }
  // A write to a pipe that ffmpeg has closed must come back as an error, not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  int frames_pipe[2], sound_pipe[2];
  if (pipe2(frames_pipe, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(sound_pipe, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
    close(frames_pipe[0]);
    close(frames_pipe[1]);
    return false;
  }
  const int frames_read = high_descriptor(frames_pipe[0]);
  const int sound_read = high_descriptor(sound_pipe[0]);

  std::vector<std::string> arguments = ffmpeg_arguments(path, size);
  arguments.insert(arguments.begin(), ffmpeg);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, frames_read, frames_fd);
  posix_spawn_file_actions_adddup2(&actions, sound_read, sound_fd);
  posix_spawn_file_actions_addclosefrom_np(&actions, sound_fd + 1);
  // Its own process group: Ctrl+C in the terminal reaches only us, and our normal shutdown
  // then ends the video properly instead of ffmpeg cutting it short.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawn(&pid_, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(frames_read);
  close(sound_read);
  if (spawned != 0) {
    pid_ = -1;
    close(frames_pipe[1]);
    close(sound_pipe[1]);
    error = "cannot start " + ffmpeg + ": " + std::strerror(spawned);
    return false;
  }
  video_.fd = frames_pipe[1];
  sound_.fd = sound_pipe[1];
  for (int fd : {video_.fd, sound_.fd}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  frame_bytes_ = static_cast<std::size_t>(size.width) * size.height * 3;
  return true;
}

void VideoExport::queue(Stream& stream, const std::uint8_t* bytes, std::size_t count) {
  if (broken_ || !is_open() || count == 0) return;
  stream.chunks.emplace_back(bytes, bytes + count);
  stream.bytes_waiting += count;
  pump(frames_in_flight * frame_bytes_);
}

void VideoExport::add_frame(const std::vector<std::uint8_t>& rgb) {
  queue(video_, rgb.data(), std::min(rgb.size(), frame_bytes_));
  ++frames_;
}

void VideoExport::add_sound(const std::int16_t* interleaved, std::size_t frames) {
  queue(sound_, reinterpret_cast<const std::uint8_t*>(interleaved), frames * 4);
  sound_frames_ += frames;
}

void VideoExport::add_silence(std::size_t frames) {
  const std::vector<std::int16_t> silence(frames * 2, 0);
  add_sound(silence.data(), frames);
}

void VideoExport::pump(std::size_t limit) {
  const unsigned stop_signals = stop_signal_count();
  Clock::time_point last_taken = Clock::now();
  while (!broken_ && (video_.waiting() > 0 || sound_.waiting() > 0)) {
    // Under the limit, only what the pipes take at once; over it, wait for ffmpeg to read, but
    // never for ever: a stalled ffmpeg or a stop signal hands the run back to its host.
    const bool over_limit = video_.waiting() > limit || sound_.waiting() > limit;
    if (write_ready(false, over_limit ? poll_slice : std::chrono::milliseconds(0))) {
      last_taken = Clock::now();
      continue;
    }
    if (!over_limit || stop_signal_count() != stop_signals) return;
    if (Clock::now() - last_taken > patience_.stalled) {
      broken_ = true;
      stalled_ = true;
    }
  }
}

bool VideoExport::write_ready(bool close_when_empty, std::chrono::milliseconds wait) {
  pollfd fds[2];
  Stream* streams[2];
  nfds_t count = 0;
  for (Stream* s : {&sound_, &video_}) {
    if (s->fd < 0) continue;
    if (s->waiting() == 0) {
      if (close_when_empty) {
        close(s->fd);
        s->fd = -1;
      }
      continue;
    }
    fds[count] = pollfd{s->fd, POLLOUT, 0};
    streams[count++] = s;
  }
  if (count == 0) return false;
  const int ready = poll(fds, count, static_cast<int>(wait.count()));
  if (ready <= 0) return false;  // nothing ready, or a signal came (the caller looks at it)
  bool wrote = false;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    Stream& s = *streams[i];
    const std::vector<std::uint8_t>& chunk = s.chunks.front();
    const ssize_t written = write(s.fd, chunk.data() + s.front_sent, chunk.size() - s.front_sent);
    if (written < 0) {
      if (errno != EAGAIN && errno != EINTR) broken_ = true;  // ffmpeg has gone
      continue;
    }
    wrote = wrote || written > 0;
    s.front_sent += static_cast<std::size_t>(written);
    s.bytes_waiting -= static_cast<std::size_t>(written);
    if (s.front_sent == chunk.size()) {
      s.chunks.pop_front();
      s.front_sent = 0;
    }
  }
  return wrote;
}

bool VideoExport::drain(unsigned stop_signals, std::string& error) {
  Clock::time_point last_taken = Clock::now();
  while (!broken_ && !stalled_) {
    if (write_ready(true, poll_slice)) {
      last_taken = Clock::now();
      continue;
    }
    if (video_.fd < 0 && sound_.fd < 0) return true;
    if (stop_signal_count() != stop_signals) {
      error = "a stop signal came before ffmpeg had the whole video; it is not complete";
      return false;
    }
    if (Clock::now() - last_taken > patience_.stalled) stalled_ = true;
  }
  if (stalled_) {
    error = "ffmpeg took nothing more of the video for " + seconds_text(patience_.stalled) + "; it is not complete";
    return false;
  }
  return true;  // ffmpeg has gone; its exit status says why
}

bool VideoExport::wait_for_exit(unsigned stop_signals, int& status, std::string& error) {
  const Clock::time_point give_up = Clock::now() + patience_.ending;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return true;
    }
    if (done < 0 && errno != EINTR) {
      error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
      pid_ = -1;
      return false;
    }
    if (stop_signal_count() != stop_signals) {
      error = "a stop signal came before ffmpeg had finished the video; it is not complete";
      stop_ffmpeg();
      return false;
    }
    if (Clock::now() >= give_up) {
      error = "ffmpeg did not end within " + seconds_text(patience_.ending) + " of the video's end; it is not complete";
      stop_ffmpeg();
      return false;
    }
    poll(nullptr, 0, 10);
  }
}

void VideoExport::stop_ffmpeg() {
  if (!is_open()) return;
  // ffmpeg leads its own process group: whatever it started goes with it.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void VideoExport::close_streams() {
  for (Stream* s : {&video_, &sound_}) {
    if (s->fd >= 0) close(s->fd);
    s->fd = -1;
  }
}

bool VideoExport::finish(std::string& error) {
  if (!is_open()) return true;
  // Stop signals that ended the run came before this; one that comes now gives the video up.
  const unsigned stop_signals = stop_signal_count();
  if (!drain(stop_signals, error)) {
    close_streams();
    stop_ffmpeg();
    return false;
  }
  close_streams();
  int status = 0;
  if (!wait_for_exit(stop_signals, status, error)) return false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !broken_) return true;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    error = "ffmpeg could not make the video (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  else if (WIFSIGNALED(status))
    error = "ffmpeg was stopped by signal " + std::to_string(WTERMSIG(status)) + "; the video is not complete";
  else
    error = "ffmpeg stopped taking the video before its end";
  return false;
}

}  // namespace platform
