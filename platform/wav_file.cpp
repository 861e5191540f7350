#include "platform/wav_file.h"

#include <cerrno>
#include <cstring>

#include "platform/integer.h"

namespace platform {

namespace {

// The most data bytes a RIFF file can describe, whole frames.
constexpr std::uint32_t longest_data = 0xFFFFFFD0u;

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
  // Until the end is known the lengths say "as long as it goes": what a reader of a pipe, where
  // they cannot be written afterwards, takes as a stream to read to its end.
  std::uint8_t h[44];
  header(h, longest_data);
  frames_ = 0;
  errno_ = 0;
  write(h, sizeof h);
  return true;
}

void WavFile::append(const std::int16_t* interleaved, std::size_t frames) {
  if (!file_ || frames == 0) return;
  std::vector<std::uint8_t> bytes(frames * 4);
  for (std::size_t i = 0; i < frames * 2; ++i) store_u16(bytes.data() + 2 * i, static_cast<std::uint16_t>(interleaved[i]));
  write(bytes.data(), bytes.size());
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
  header(h, bytes > longest_data ? longest_data : static_cast<std::uint32_t>(bytes));
  // A pipe cannot go back to the header: its stream keeps the open-ended lengths.
  if (std::fseek(file_, 0, SEEK_SET) == 0) write(h, sizeof h);
  else if (errno != ESPIPE) note_failure();
  // Buffered bytes go out on closing: a full disk may show there and nowhere before.
  if (std::fclose(file_) != 0) note_failure();
  file_ = nullptr;
  return errno_ == 0;
}

std::string WavFile::error() const { return errno_ == 0 ? "written" : std::strerror(errno_); }

void WavFile::write(const std::uint8_t* bytes, std::size_t count) {
  if (std::fwrite(bytes, 1, count, file_) != count) note_failure();
}

void WavFile::note_failure() {
  if (errno_ == 0) errno_ = errno != 0 ? errno : EIO;
}

}  // namespace platform
