/*
 * Finishes a drawn signal as a sample. The loop's cross-fade or the closing fade is applied at
 * full precision first, and only then is the signal scaled to 8 bits.
 */
#include "tools/forge/modules/tone_sample.h"

#include <utility>

#include "tools/forge/modules/tuning.h"

namespace forge::modules {

music::MxmSampleData looped_tone(Signal x, std::uint32_t earliest, std::uint32_t loop_length, std::uint32_t fade,
                                 std::uint8_t home, std::uint8_t volume) {
  const std::uint32_t size = static_cast<std::uint32_t>(x.size());
  std::uint32_t start = rising_zero_crossing(x, earliest);
  // The fallback may start before `earliest`, and ends at 1 or 0 if it meets no crossing.
  // `loop_length` must not exceed `size`, or the subtraction wraps.
  if (start + loop_length > size) {
    // No crossing late enough: take the last one that leaves room for the loop.
    start = size - loop_length;
    while (start > 1 && !(x[start - 1] < 0 && x[start] >= 0)) --start;
  }
  cross_fade_loop(x, start, loop_length, fade);
  music::MxmSampleData sample;
  sample.values = to_8bit(x, tone_peak);
  sample.loop = music::MxmLoop::forward;
  sample.loop_start = start;
  sample.loop_length = loop_length;
  // For home 37 this is 3076 + 256 * 12 = 6148.
  sample.pitch_offset = tone_offset(home);
  sample.volume = volume;
  return sample;
}

music::MxmSampleData one_shot_tone(Signal x, std::uint32_t fade, std::uint8_t home, std::uint8_t volume) {
  fade_out(x, fade);
  music::MxmSampleData sample;
  sample.values = to_8bit(x, tone_peak);
  sample.pitch_offset = tone_offset(home);
  sample.volume = volume;
  return sample;
}

}  // namespace forge::modules
