// Any bytes as the file given to mxmplay: an MXM image is taken as it is, an XM module converted,
// and a refusal says why, with nothing taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "music/mxm_check.h"
#include "tests/fuzz/scratch_folder.h"
#include "tools/mxmplay/module_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFolder folder;
  const mxmplay::ModuleFile file = mxmplay::read_module_file(folder.write("module", data, size));
  if (!file.error.empty()) {
    if (!file.bytes.empty()) std::abort();
    return 0;
  }
  constexpr std::string_view xm_signature = "Extended Module: ";
  const bool xm = size >= xm_signature.size() && std::equal(xm_signature.begin(), xm_signature.end(), data);
  if (!xm && (file.bytes.size() != size || !std::equal(file.bytes.begin(), file.bytes.end(), data))) std::abort();
  // What the player checks before it takes the module; whether a converted module passes is the
  // converter's own target's question.
  music::find_module_fault(file.bytes.data(), static_cast<std::uint32_t>(file.bytes.size()));
  return 0;
}
