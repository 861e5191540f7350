// What a host knows of the real machine. The hosts read it from the system; tests build their own
// to emulate other machines (an environment with "windir=", a small memory, an old processor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct HostFacts {
  std::vector<std::string> environment;  // "NAME=VALUE" strings in order
  std::string program_path = "/proc/self/exe";  // the executable's own file
  std::uint64_t physical_memory_bytes = 0;
  // What the extender can hand out (0: the default arena); --memory sets it too.
  std::uint32_t extender_memory_bytes = 0;
  bool processor_passes = true;    // the flags tests of a 486 or later
  // The flags tests pass without being tried: for running under valgrind, which does not model
  // the flag toggles. Set by ZEPHYRA_SKIP_CPU_PROBE=1 in the environment.
  bool skip_flags_probe = false;
  bool coprocessor_present = true; // the equipment word's coprocessor bit
};

// The environment variable that sets skip_flags_probe when it is "1".
inline constexpr const char* skip_cpu_probe_variable = "ZEPHYRA_SKIP_CPU_PROBE";

// The facts of the machine this process runs on.
HostFacts read_host_facts();

// The conventional card setting announced when the process's environment has none.
inline constexpr const char* default_sound_card_setting = "ULTRASND=220,3,3,5,5";

}  // namespace platform
