#include "platform/wav_file.h"

#include <cerrno>
#include <cstring>

#include "platform/integer.h"

namespace platform {

namespace {

void header(std::uint8_t* h, std::uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  store_u32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  store_u32(h + 16, 16);
  store_u16(h + 20, 1);  // PCM
  store_u16(h + 22, 2);
  store_u32(h + 24, output_rate);
  store_u32(h + 28, output_rate * 4);
  store_u16(h + 32, 4);
  store_u16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  store_u32(h + 40, data_bytes);
}

}  // namespace

WavFile::~WavFile() { close(); }

bool WavFile::open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::uint8_t h[44];
  header(h, 0);
  std::fwrite(h, 1, sizeof h, file_);
  frames_ = 0;
  return true;
}

void WavFile::append(const std::int16_t* interleaved, std::size_t frames) {
  if (!file_ || frames == 0) return;
  std::vector<std::uint8_t> bytes(frames * 4);
  for (std::size_t i = 0; i < frames * 2; ++i) store_u16(bytes.data() + 2 * i, static_cast<std::uint16_t>(interleaved[i]));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  frames_ += frames;
}

void WavFile::append_silence(std::size_t frames) {
  static const std::int16_t zeros[2048] = {};
  while (frames > 0) {
    const std::size_t n = frames < 1024 ? frames : 1024;
    append(zeros, n);
    frames -= n;
  }
}

bool WavFile::close() {
  if (!file_) return true;
  std::uint8_t h[44];
  const std::uint64_t bytes = frames_ * 4;
  header(h, bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<std::uint32_t>(bytes));
  bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace platform
