/*
 * Gathers the process's environment, executable path and physical memory from Linux; facts not set
 * here keep their defaults.
 */
#include "platform/host_facts.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

extern char** environ;

namespace platform {

HostFacts read_host_facts() {
  HostFacts facts;
  for (char** e = environ; e && *e; ++e) facts.environment.emplace_back(*e);
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the returned length bounds the string.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  facts.program_path = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "zephyra";
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  const char* skip = std::getenv(skip_cpu_probe_variable);
  facts.skip_flags_probe = skip != nullptr && std::string(skip) == "1";
  // sysconf gives -1 on failure, reported as 0; the cast makes the product 64-bit.
  facts.physical_memory_bytes = pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * page_size : 0;
  return facts;
}

}  // namespace platform
