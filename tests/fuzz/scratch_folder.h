// A folder of the fuzzer's own under the system's temporary folder, made on first use and removed
// when the process ends, for the readers that take their input from files on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephyra-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Empties the folder, so that nothing of the last input is left to find.
  void clear() const {
    for (const auto& item : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(item.path());
  }

  // Writes the bytes as the file `name` in the folder and returns its path.
  std::string write(const std::string& name, const std::uint8_t* bytes, std::size_t count) const {
    const std::string file = (path_ / name).string();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes, 1, count, out) != count || std::fclose(out) != 0) {
      std::perror(file.c_str());
      std::abort();
    }
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzz_support
