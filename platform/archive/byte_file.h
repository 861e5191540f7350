// A file read by position: the executable or a data file on disk, or bytes in memory (tests,
// fuzzing, the tools). The archive code reads everything through this, so one code path serves
// them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform::archive {

class ByteFile {
 public:
  virtual ~ByteFile() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly `count` bytes at `offset`; false if the file ends first or the read fails.
  virtual bool read_at(std::uint64_t offset, std::uint8_t* to, std::size_t count) = 0;
};

class MemoryFile final : public ByteFile {
 public:
  MemoryFile(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), count_(count) {}
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes) : MemoryFile(bytes.data(), bytes.size()) {}
  std::uint64_t size() const override { return count_; }
  bool read_at(std::uint64_t offset, std::uint8_t* to, std::size_t count) override;

 private:
  const std::uint8_t* bytes_;
  std::size_t count_;
};

class DiskFile final : public ByteFile {
 public:
  // nullptr when the file cannot be opened for reading (or is not a regular file).
  static std::unique_ptr<DiskFile> open(const std::string& path);
  ~DiskFile() override;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  std::uint64_t size() const override { return size_; }
  bool read_at(std::uint64_t offset, std::uint8_t* to, std::size_t count) override;

 private:
  DiskFile(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  std::FILE* file_;
  std::uint64_t size_;
};

// The whole file, or nothing (with false) if it cannot be read.
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace platform::archive
