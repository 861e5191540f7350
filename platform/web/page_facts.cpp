// The machine a page emulates: no environment of its own (the card's setting is added as on any
// host), the data archive where the page wrote it, and 64 MB of memory.
#include "platform/host_facts.h"

namespace platform {

HostFacts read_host_facts() {
  HostFacts facts;
  facts.program_path = "/zephyra.dat";
  facts.physical_memory_bytes = 64ull << 20;
  return facts;
}

}  // namespace platform
