// Any XM input either converts into a module the player takes, or is refused with a message.
#include <cstddef>
#include <cstdint>

#include "music/mxm_check.h"
#include "music/xm_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const music::MxmWriteResult result = music::xm_to_mxm(data, size);
  if (result.error.empty() &&
      music::find_module_fault(result.bytes.data(), static_cast<std::uint32_t>(result.bytes.size())) != nullptr)
    __builtin_trap();  // the converter wrote a module the player refuses
  if (!result.error.empty() && !result.bytes.empty()) __builtin_trap();
  return 0;
}
