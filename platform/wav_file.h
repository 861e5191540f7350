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
  // Writes the lengths into the header and closes the file.
  bool close();
  bool is_open() const { return file_ != nullptr; }
  std::uint64_t frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t frames_ = 0;
};

}  // namespace platform
