// Any command line (arguments separated by zero bytes): it is refused with a message, or every
// value it sets is one the program can use, and its --keys script is read as the hosts read it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      arg += static_cast<char>(data[i]);
      continue;
    }
    args.push_back(arg);
    arg.clear();
  }
  if (size != 0) args.push_back(arg);

  const platform::ParseResult parsed = platform::parse_options(args);
  if (!parsed.error.empty()) return 0;
  const platform::Options& o = parsed.options;
  if (o.resolution < 0 || o.resolution > 5) std::abort();
  // The arena's blocks are rounded up to 4096 bytes: a size near 4 GB must not wrap to nothing.
  if (o.memory_bytes && *o.memory_bytes > 0xFFFFFFFFu - 4095) std::abort();
  for (platform::MachineTime shot : o.shots)
    if (shot > 1000001ull * platform::pit_clock_hz) std::abort();
  std::vector<platform::ScriptEvent> events;
  std::string error;
  platform::parse_input_script(o.keys, events, error);
  return 0;
}
