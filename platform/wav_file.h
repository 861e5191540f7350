// A 16-bit stereo 44100 Hz WAV file written as the sound is made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t output_rate = 44100;

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  bool open(const std::string& path, std::string& error);
  void append(const std::int16_t* interleaved, std::size_t frames);
  void append_silence(std::size_t frames);
  // Writes the lengths into the header and closes the file; false when any of it was not written.
  bool close();
  // Why the file could not be written, after close() gave false.
  std::string error() const;
  bool is_open() const { return file_ != nullptr; }
  std::uint64_t frames() const { return frames_; }

 private:
  void write(const std::uint8_t* bytes, std::size_t count);
  void note_failure();

  std::FILE* file_ = nullptr;
  std::uint64_t frames_ = 0;
  int errno_ = 0;  // the first failed write's
};

}  // namespace platform
