#include "music/pitch.h"

#include <algorithm>

namespace music {
namespace {

// 2^(s/12), 2^(16h/3072) and 2^(l/3072) for each digit, 32768 = 1.0.
constexpr std::uint32_t semitone_factor[12] = {32768, 34716, 36781, 38968, 41285, 43740,
                                               46341, 49097, 52016, 55109, 58386, 61858};
constexpr std::uint32_t sixteenth_factor[16] = {32768, 32887, 33005, 33125, 33245, 33365, 33486, 33607,
                                                33728, 33850, 33973, 34095, 34219, 34343, 34467, 34591};
constexpr std::uint32_t unit_factor[16] = {32768, 32775, 32783, 32790, 32798, 32805, 32812, 32820,
                                           32827, 32835, 32842, 32849, 32857, 32864, 32872, 32879};

}  // namespace

std::uint64_t scale_by_pitch(std::uint64_t base, std::int32_t x) {
  // x = 3072 octaves + 256 semitones + 16 sixteenths + units, with 0 <= the remainder < 3072.
  std::int32_t octaves = x / 3072;
  std::int32_t rest = x % 3072;
  if (rest < 0) {
    rest += 3072;
    --octaves;
  }
  std::uint64_t v = base;
  v = v * semitone_factor[rest >> 8] >> 15;
  v = v * sixteenth_factor[(rest >> 4) & 15] >> 15;
  v = v * unit_factor[rest & 15] >> 15;
  if (octaves >= 0) return octaves >= 24 ? ~std::uint64_t{0} >> 1 : v << octaves;
  return octaves <= -63 ? 0 : v >> -octaves;
}

std::int32_t note_pitch(bool linear, int note, std::int32_t offset) {
  const std::int32_t linear_pitch = 12288 - 256 * (note - 1) - offset;
  if (linear) return linear_pitch;
  // 8 extra fraction bits, rounded back to the nearest period unit.
  const std::uint64_t period = scale_by_pitch(std::uint64_t{6848} << 8, linear_pitch);
  return static_cast<std::int32_t>(std::min<std::uint64_t>((period + 128) >> 8, 0x7FFFFFFF));
}

std::int32_t raise_pitch(bool linear, std::int32_t pitch, std::int32_t semitones_256) {
  if (linear) return pitch - semitones_256;
  const std::uint64_t period = scale_by_pitch(static_cast<std::uint64_t>(std::max(pitch, 0)) << 8, -semitones_256);
  return static_cast<std::int32_t>(std::min<std::uint64_t>((period + 128) >> 8, 0x7FFFFFFF));
}

std::int32_t nearest_semitone(bool linear, std::int32_t pitch, std::int32_t offset) {
  if (linear) return ((pitch + offset + 128) >> 8) * 256 - offset;
  // Periods fall as notes rise: take the highest note whose period half a semitone below it is
  // still above the pitch. The notes searched reach past both of the table's pitch bounds.
  int low = -64, high = 192;
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    if (note_pitch(false, middle, offset - 128) > pitch) low = middle;
    else high = middle;
  }
  return note_pitch(false, low, offset);
}

std::int32_t highest_arpeggio_pitch(bool linear) { return note_pitch(linear, 97, 0); }

std::uint16_t frequency_value(bool linear, std::int32_t pitch, std::uint32_t voices) {
  std::uint64_t value;
  if (linear) {
    const std::uint64_t scaled = scale_by_pitch(std::uint64_t{6848} << 16, -pitch);
    value = (scaled * voices / 494) >> 16;
  } else {
    value = pitch >= 100 ? 94929ull * voices / static_cast<std::uint32_t>(pitch) : 0xFFFF;
  }
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(value, 0xFFFF) & ~std::uint64_t{1});
}

}  // namespace music
