// Delta coding of the sample block: each stored value is the difference from the previous one.
#include "music/mxm_format.h"

namespace music::mxm {

void delta_decode(std::uint8_t* block, std::uint32_t count8, std::uint32_t count16) {
  std::uint8_t sum8 = 0;
  for (std::uint32_t i = 0; i < count8; ++i) {
    // Wraps modulo 256, which undoes the encoder's wrapped difference: after 250, a stored 9 gives
    // 259, kept as 3.
    sum8 = static_cast<std::uint8_t>(sum8 + block[i]);
    block[i] = sum8;
  }
  // The 16-bit values follow the 8-bit ones directly and have their own sum.
  std::uint8_t* words = block + count8;
  std::uint16_t sum16 = 0;
  for (std::uint32_t i = 0; i < count16; ++i) {
    sum16 = static_cast<std::uint16_t>(sum16 + platform::load_u16(words + 2 * i));
    platform::store_u16(words + 2 * i, sum16);
  }
}

void delta_encode(std::uint8_t* block, std::uint32_t count8, std::uint32_t count16) {
  // Starts at 0 as the decoder's sum does, so the first value is stored unchanged.
  std::uint8_t previous8 = 0;
  for (std::uint32_t i = 0; i < count8; ++i) {
    // Read before its place is overwritten, because the next difference needs the plain value.
    const std::uint8_t value = block[i];
    block[i] = static_cast<std::uint8_t>(value - previous8);
    previous8 = value;
  }
  std::uint8_t* words = block + count8;
  std::uint16_t previous16 = 0;
  for (std::uint32_t i = 0; i < count16; ++i) {
    const std::uint16_t value = platform::load_u16(words + 2 * i);
    platform::store_u16(words + 2 * i, static_cast<std::uint16_t>(value - previous16));
    previous16 = value;
  }
}

}  // namespace music::mxm
