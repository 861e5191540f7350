#include "platform/user_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace platform {

namespace {

std::string reason(const std::string& path, int error_number) { return path + ": " + std::strerror(error_number); }

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool StagedOutput::begin(const std::string& target, std::string& error) {
  discard();
  target_ = target;
  path_ = target;
  staged_ = false;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = reason(target, EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) return true;  // a device, a pipe, a terminal: written in place
    mode_ = st.st_mode & 07777;
    // Through a link the file it names is replaced, and the link stays.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (!ec) target_ = real.string();
  } else if (errno == ENOENT && lstat(target.c_str(), &st) != 0) {
    mode_ = new_file_mode();
  } else {
    // A link to nowhere is followed (opening it makes the file it names), not replaced; a path
    // that cannot be looked at is opened in place, which says why it cannot be written.
    return true;
  }
  std::string name = target_ + ".partial-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = reason(target, errno);
    return false;
  }
  close(fd);
  path_ = name;
  staged_ = true;
  return true;
}

bool StagedOutput::commit(std::string& error, const std::string& permissions_of) {
  if (!staged_) return true;
  mode_t mode = mode_;
  struct stat st {};
  if (!permissions_of.empty() && stat(permissions_of.c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (chmod(path_.c_str(), mode) != 0 || std::rename(path_.c_str(), target_.c_str()) != 0) {
    error = reason(target_, errno);
    discard();
    return false;
  }
  staged_ = false;
  return true;
}

void StagedOutput::discard() {
  if (staged_) std::remove(path_.c_str());
  staged_ = false;
}

bool write_output_file(const std::string& target, const std::vector<std::uint8_t>& bytes, std::string& error,
                       const std::string& permissions_of) {
  StagedOutput output;
  if (!output.begin(target, error)) return false;
  std::FILE* file = std::fopen(output.path().c_str(), "wb");
  if (file == nullptr) {
    error = reason(target, errno);
    return false;
  }
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int write_error = written ? 0 : errno;
  // A full disk or device often shows only when the last bytes go out, on closing.
  if (std::fclose(file) != 0 && written) {
    written = false;
    write_error = errno;
  }
  if (!written) {
    error = reason(target, write_error);
    return false;
  }
  return output.commit(error, permissions_of);
}

bool read_input_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  bytes.clear();
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  if (std::ferror(file.get())) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform
