// Checks a module block against every limit of the format before the player takes it, so that
// playing it never reads outside the block or sends the card outside its memory.
#pragma once

#include <cstdint>

namespace music {

// nullptr when the module is sound; otherwise a short description of the first fault found.
const char* find_module_fault(const std::uint8_t* module, std::uint32_t module_bytes);

}  // namespace music
