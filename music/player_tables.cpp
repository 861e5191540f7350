/*
 * Computes the player's waveforms and volume curve with integer arithmetic alone. The two builders
 * share no state, so they can run in either order, and each overwrites its whole table.
 */
#include "music/player_tables.h"


namespace music {
namespace {

// 64 sin(2 pi i / 256) rounded, for the first quarter turn (i = 0..64).
constexpr std::int8_t quarter_sine[65] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24,
                                          26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45,
                                          46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 59,
                                          60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

std::int8_t sine(int i) {
  // The second quarter reads the table backwards and the second half negates it: i = 100 gives
  // entry 28, so 41, and i = 228 gives -41.
  const int quarter = (i & 127) <= 64 ? (i & 127) : 128 - (i & 127);
  const int value = quarter_sine[quarter];
  return static_cast<std::int8_t>(i < 128 ? value : -value);
}

std::int8_t ramp(int i) {
  if (i == 0) return 0;
  if (i <= 128) return static_cast<std::int8_t>((i + 1) / 2);
  // Division truncates toward zero, so 129 gives -63 and 255 already gives 0.
  return static_cast<std::int8_t>(-((256 - i) / 2));
}

unsigned binary_digits(unsigned i) {
  unsigned digits = 0;
  for (; i != 0; i >>= 1) ++digits;
  return digits;
}

}  // namespace

void build_waveforms(Waveforms& waveforms) {
  for (int i = 0; i < 256; ++i) {
    waveforms[0][i] = sine(i);
    waveforms[1][i] = ramp(i);
    waveforms[2][i] = static_cast<std::int8_t>(i >= 1 && i <= 128 ? 64 : -64);
    waveforms[3][i] = static_cast<std::int8_t>(-ramp(i));
  }
}

void build_volume_table(std::array<std::uint16_t, 257>& table) {
  table[0] = 0;
  for (unsigned i = 1; i < 256; ++i) {
    const unsigned digits = binary_digits(i);
    // The shift puts the leading one at bit 12, where the mask drops it: 3 has two digits, giving
    // 0x8000 | 0x800 = 0x8800.
    table[i] = static_cast<std::uint16_t>(((6 + digits) << 12) | ((i << (13 - digits)) & 0x0FFF));
  }
  // Set apart because nine digits would carry the formula on to 0xF000.
  table[256] = 0xEFFF;
}

}  // namespace music
