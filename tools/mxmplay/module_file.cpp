/*
 * Reads a module from disk and returns it as MXM bytes. The leading 17 bytes decide the path: an
 * XM signature sends the data through the converter, anything else is passed on unchanged and
 * unchecked.
 */
#include "tools/mxmplay/module_file.h"

#include <algorithm>
#include <string_view>

#include "music/xm_convert.h"
#include "platform/user_file.h"

namespace mxmplay {

namespace {

bool is_xm(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view signature = "Extended Module: ";
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

ModuleFile read_module_file(const std::string& path) {
  ModuleFile file;
  std::vector<std::uint8_t> bytes;
  if (!platform::read_input_file(path, bytes, file.error)) return file;
  if (!is_xm(bytes)) {
    file.bytes = std::move(bytes);
    return file;
  }
  music::MxmWriteResult converted = music::xm_to_mxm(bytes.data(), bytes.size());
  if (!converted.error.empty()) file.error = "cannot convert the XM module: " + converted.error;
  else file.bytes = std::move(converted.bytes);
  // Notes are handed over even when the conversion failed, so a caller has to test error before
  // using bytes.
  file.notes = std::move(converted.notes);
  return file;
}

}  // namespace mxmplay
