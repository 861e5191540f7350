// Any bytes as the DOS environment block: the Windows check, the sound card's port and the
// program's path each read only inside the block, and the two readers of ULTRASND (the card
// driver's and the hosts') find the same port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/card_driver.h"
#include "platform/archive/file_source.h"
#include "platform/sound_card.h"
#include "startup/program_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the input's length, so that a read past the block's end is seen.
  const std::vector<std::uint8_t> block(data, data + size);
  startup::scan_for_windows(block);
  const std::uint16_t port = music::card::find_port(block);
  if (port != platform::sound_card_base_port(block)) std::abort();
  if (port != 0 && (port < 0x200 || port > 0x290 || port % 16 != 0)) std::abort();
  const std::string path = platform::archive::program_path(block);
  if (path.find('\0') != std::string::npos || path.size() > size) std::abort();
  return 0;
}
