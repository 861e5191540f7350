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
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/wav_file.h"

extern char** environ;

namespace platform {

namespace {

constexpr int frames_fd = 3;  // where ffmpeg finds the pictures
constexpr int sound_fd = 4;   // and the sound
// This many frames may wait in memory for ffmpeg before the run waits for it.
constexpr std::size_t frames_in_flight = 16;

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
  close_streams();
  int status = 0;
  waitpid(pid_, &status, 0);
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
  while (!broken_) {
    pollfd fds[2];
    Stream* streams[2];
    nfds_t count = 0;
    bool over_limit = false;
    for (Stream* s : {&sound_, &video_}) {
      if (s->waiting() == 0) continue;
      over_limit = over_limit || s->waiting() > limit;
      fds[count] = pollfd{s->fd, POLLOUT, 0};
      streams[count++] = s;
    }
    if (count == 0) return;
    // Under the limit, only what the pipes take at once; over it, wait for ffmpeg to read.
    const int ready = poll(fds, count, over_limit ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      Stream& s = *streams[i];
      const std::vector<std::uint8_t>& chunk = s.chunks.front();
      const ssize_t written = write(s.fd, chunk.data() + s.front_sent, chunk.size() - s.front_sent);
      if (written < 0) {
        if (errno != EAGAIN && errno != EINTR) broken_ = true;  // ffmpeg has gone
        continue;
      }
      s.front_sent += static_cast<std::size_t>(written);
      s.bytes_waiting -= static_cast<std::size_t>(written);
      if (s.front_sent == chunk.size()) {
        s.chunks.pop_front();
        s.front_sent = 0;
      }
    }
  }
}

void VideoExport::close_streams() {
  for (Stream* s : {&video_, &sound_}) {
    if (s->fd >= 0) close(s->fd);
    s->fd = -1;
  }
}

bool VideoExport::finish(std::string& error) {
  if (!is_open()) return true;
  pump(0);
  close_streams();
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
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
