/*
 * Serves bounded reads by offset, from memory or from disk. Both read_at versions check the range
 * against a known size first, and read_whole_file is one such read across a whole DiskFile.
 */
#include "platform/archive/byte_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform::archive {

bool MemoryFile::read_at(std::uint64_t offset, std::uint8_t* to, std::size_t count) {
  // Compared by subtraction because offset + count could wrap; the first test keeps count_ -
  // offset from going below zero.
  if (offset > count_ || count > count_ - offset) return false;
  if (count != 0) std::memcpy(to, bytes_ + offset, count);
  return true;
}

std::unique_ptr<DiskFile> DiskFile::open(const std::string& path) {
  std::error_code error;
  // A folder opens fine with fopen on Linux and then fails every read; refuse it here instead.
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  // The constructor is private, so make_unique could not call it. From here the DiskFile owns the
  // handle and closes it.
  return std::unique_ptr<DiskFile>(new DiskFile(file, size));
}

DiskFile::~DiskFile() { std::fclose(file_); }

bool DiskFile::read_at(std::uint64_t offset, std::uint8_t* to, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  if (count == 0) return true;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(to, 1, count, file_) == count;
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const std::unique_ptr<DiskFile> file = DiskFile::open(path);
  if (!file) return false;
  bytes.resize(static_cast<std::size_t>(file->size()));
  return file->read_at(0, bytes.data(), bytes.size());
}

}  // namespace platform::archive
