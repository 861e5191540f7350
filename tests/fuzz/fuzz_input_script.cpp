// Any text as a --keys script: it is refused with a message, or every item becomes one event, in
// time order, with a key the hosts know or a pointer position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::ScriptEvent;
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!platform::parse_input_script(script, events, error)) {
    if (error.empty()) std::abort();  // a refusal the user is not told about
    return 0;
  }
  if (!error.empty()) std::abort();
  if (!std::is_sorted(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; }))
    std::abort();
  for (const ScriptEvent& event : events)
    if (event.kind == ScriptEvent::Kind::key && event.scan_code == 0) std::abort();
  return 0;
}
