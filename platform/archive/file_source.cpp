// Placeholder reader until the archive lands: plain files from the data folder only.
#include "platform/archive/file_source.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace platform::archive {

FileSource FileSource::open(const std::vector<std::uint8_t>&, const std::string& data_dir, std::string&) {
  FileSource source;
  source.data_dir_ = data_dir;
  return source;
}

LoadedFile FileSource::load(std::string_view name, Arena& arena, std::string& error) const {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::string path = data_dir_.empty() ? std::string(name) : data_dir_ + "/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "    \xFE File Not Found : " + upper;
    return {};
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Allocation block = arena.allocate(static_cast<std::uint32_t>(bytes.size()), name);
  if (!block) {
    error = "    \xFE File Not Found : " + upper;
    return {};
  }
  std::copy(bytes.begin(), bytes.end(), block.data);
  return LoadedFile{block.data, static_cast<std::uint32_t>(bytes.size())};
}

}  // namespace platform::archive
