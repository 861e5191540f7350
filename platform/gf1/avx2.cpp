#include "platform/gf1/avx2.h"

namespace platform::gf1 {

bool avx2_available() {
#if defined(__x86_64__)
  // Asked once: the processor does not change under the program.
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
#else
  return false;
#endif
}

}  // namespace platform::gf1
