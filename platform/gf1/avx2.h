// Whether this processor runs the AVX2 instructions, which the card's fast paths use where it
// does. The rest of the program runs on any x86-64 (or other) processor.
#pragma once

namespace platform::gf1 {

bool avx2_available();

}  // namespace platform::gf1
