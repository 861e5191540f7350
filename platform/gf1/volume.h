// The card's volume law and pan law. Volumes are logarithmic: the 12-bit volume (the top 12 bits
// of the volume register) holds a 4-bit exponent e over an 8-bit mantissa m, so 256 units make an
// octave (6 dB), and the amplitude is (256 + m) * 2^e.
#pragma once

#include <array>
#include <cstdint>

namespace platform::gf1 {

// Attenuation of the left side at pan position p (the right side takes entry 15 - p), in 12-bit
// volume units. Both sides at the centre are about 3 dB down, so a voice keeps its loudness as it
// moves; entry 15 silences a side completely.
inline constexpr std::array<std::int32_t, 16> pan_attenuation = {
    0, 13, 26, 41, 57, 75, 94, 116, 141, 169, 203, 244, 297, 372, 500, 4095};

// Amplitude of a 12-bit volume: at most 511 << 15 (just under 2^24). Zero and anything pushed
// below the bottom of the scale by the pan attenuation are silence, so volume 0 and a hard-panned
// side are exactly quiet.
constexpr std::int32_t volume_amplitude(std::int32_t volume12) {
  if (volume12 <= 0) return 0;
  return (256 + (volume12 & 0xFF)) << (volume12 >> 8);
}

// A voice's amplitudes on the two sides.
struct SideGains {
  std::int32_t left = 0;   // linear: (256 + mantissa) << exponent, 0 up to 511 << 15
  std::int32_t right = 0;  // the same scale
};

constexpr SideGains side_gains(std::uint16_t volume_register, std::uint8_t pan) {
  const std::int32_t volume12 = volume_register >> 4;
  const std::int32_t p = pan & 0x0F;
  return {volume_amplitude(volume12 - pan_attenuation[p]), volume_amplitude(volume12 - pan_attenuation[15 - p])};
}

}  // namespace platform::gf1
