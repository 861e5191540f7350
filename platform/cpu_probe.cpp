#include "platform/cpu_probe.h"

namespace platform {

std::uint32_t probe_processor_flags(std::uint32_t bits) {
#if defined(__x86_64__)
  std::uint64_t original = 0;
  std::uint64_t changed = 0;
  // The toggled flags live only between the two popfq: alignment checking, if the bit took,
  // is off again before any memory access of ours.
  asm volatile(
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq %2, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "pushq %0\n\t"
      "popfq\n\t"
      : "=&r"(original), "=&r"(changed)
      : "r"(static_cast<std::uint64_t>(bits))
      : "cc", "memory");
  return static_cast<std::uint32_t>((changed ^ original) & bits);
#else
  return bits;
#endif
}

}  // namespace platform
