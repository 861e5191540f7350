// The processor's own flags: which of the given bits can be changed by this program.
#pragma once

#include <cstdint>

namespace platform {

// Toggles the bits of the flags register, reads it back and restores it; returns the bits that
// changed. On processors without an equivalent register every bit counts as changeable.
std::uint32_t probe_processor_flags(std::uint32_t bits);

}  // namespace platform
