#include "tools/mxmplay/module_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "music/xm_convert.h"

namespace mxmplay {

namespace {

bool is_xm(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view signature = "Extended Module: ";
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

ModuleFile read_module_file(const std::string& path) {
  ModuleFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    file.error = "cannot open";
    return file;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    file.error = "cannot read";
    return file;
  }
  if (!is_xm(bytes)) {
    file.bytes = std::move(bytes);
    return file;
  }
  music::MxmWriteResult converted = music::xm_to_mxm(bytes.data(), bytes.size());
  if (!converted.error.empty()) file.error = "cannot convert the XM module: " + converted.error;
  else file.bytes = std::move(converted.bytes);
  file.notes = std::move(converted.notes);
  return file;
}

}  // namespace mxmplay
