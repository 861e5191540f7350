// The first code of the program proper: checks that the machine can run the demo, says what it
// found in the text console, and hands over to the scene runner for good.
#pragma once

#include <cstdint>

#include "startup/demo.h"

namespace startup {

inline constexpr std::uint32_t base_memory_need = 2348544;
inline constexpr std::uint32_t memory_probe_bytes = 67108864;
inline constexpr std::uint16_t minimum_extended_kb = 3200;

inline constexpr const char* production_line =
    "    \xFE Zephyra by Cold Harbor, Q7 party - Copywrong 1996, all rights reversed.\n\r$";
inline constexpr const char* windows_prompt =
    "    \xFE Windows is running: the demo wants plain DOS. Go on anyway (Y/N) ? $";

struct MachineChecks {
  bool windows_present = false;
  std::uint16_t extended_memory_kb = 0;
  std::uint32_t available_memory = 0;
};

// Never returns: it ends in the scene runner or through dos_exit.
[[noreturn]] void program_entry(Demo& demo);

// The parts of the checks, for tests.
bool scan_for_windows(const std::vector<std::uint8_t>& environment_block);
bool processor_is_486(platform::Machine& machine);
bool coprocessor_is_387(platform::Machine& machine);

}  // namespace startup
