// The module checks read any block, of any length, without reading outside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/mxm_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> module(data, data + size);
  music::find_module_fault(module.data(), static_cast<std::uint32_t>(module.size()));
  return 0;
}
