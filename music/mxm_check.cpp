/*
 * Walks a module's bytes and stops at the first limit they break. The header's counts and flags
 * are checked first, because the later loops and table reads are bounded by them. The size of the
 * sample block then gives the card bytes that sample addresses are held against, and the orders,
 * patterns and instruments follow. Block pairs the data with its length, and its range test comes
 * before reads at offsets taken from the module; the envelope and sample checks get bare pointers
 * and rely on check_instrument having tested the range.
 */
#include "music/mxm_check.h"

#include <cstring>

#include "music/mxm_format.h"
#include "platform/integer.h"

namespace music {
namespace {

using platform::load_u16;
using platform::load_u32;

struct Block {
  const std::uint8_t* data;
  std::uint32_t bytes;
  // Whether [offset, offset + length) lies inside the block.
  bool holds(std::uint64_t offset, std::uint64_t length) const {
    // Subtracts only once offset is known to be at most bytes, so nothing wraps. In a 100-byte
    // block, offset 96 with length 4 passes and length 5 fails.
    return offset <= bytes && length <= bytes - offset;
  }
};

const char* check_envelope(const std::uint8_t* e) {
  const std::uint8_t last = e[mxm::last_point_at];
  if (last >= mxm::max_envelope_points) return "envelope with more than 12 points";
  const std::uint8_t sustain = e[mxm::sustain_at];
  // 255 marks an unused sustain and has to be let through before the comparison with the last
  // point.
  if (sustain != mxm::envelope_off && sustain > last) return "envelope sustain point past its last point";
  const std::uint8_t loop_end = e[mxm::loop_end_at];
  // With the loop off, its start is not looked at.
  if (loop_end != mxm::envelope_off && (loop_end > last || e[mxm::loop_start_at] > loop_end))
    return "envelope loop outside its points";
  // Runs up to and including the last point, so last = 0 still checks one value, at byte 6 of the
  // envelope.
  for (std::uint32_t i = 0; i <= last; ++i)
    if (load_u16(e + mxm::points_at + 4 * i + 2) > mxm::max_envelope_value) return "envelope value above 64";
  return nullptr;
}

// A sample's addresses must lie in the part of the block that reaches the card.
const char* check_sample(const std::uint8_t* r, std::uint32_t card_bytes) {
  const std::uint8_t mode = r[mxm::sample_mode_at];
  // The byte holds voice-control bits, so this also refuses bits 0 and 1, which would stop the
  // voice.
  if (mode & ~(mxm::mode_16bit | mxm::mode_loop | mxm::mode_pingpong)) return "sample voice mode with unknown bits";
  if ((mode & mxm::mode_pingpong) && !(mode & mxm::mode_loop)) return "ping-pong sample without a loop";
  if (r[mxm::sample_volume_at] > 64) return "sample volume above 64";
  std::uint32_t start = mxm::load_u24(r + mxm::sample_start_at);
  std::uint32_t loop = mxm::load_u24(r + mxm::sample_loop_at);
  std::uint32_t end = mxm::load_u24(r + mxm::sample_end_at);
  if (start > end || loop < start || loop > end) return "sample addresses out of order";
  // Looped samples name the loop end, one past the last value played; one-shots their last value.
  std::uint64_t last_byte = end;
  if (mode & mxm::mode_16bit) {
    // A 16-bit address has its bank in bits 18 and 19 and counts values in the 17 bits below bit
    // 17. Equal numbers above bit 16 mean the same bank, with bit 17 clear in both. Start 0x1FFF0
    // with end 0x20000 gives 0 against 1 and is refused.
    if ((start & 0x20000) || (start >> 17) != (end >> 17)) return "16-bit sample crosses a 256 KB bank";
    // The value at end takes two bytes, and this is its second: end 0x40010 is byte 0x40020, so
    // last_byte is 0x40021.
    last_byte = static_cast<std::uint64_t>(mxm::byte_from_address16(end)) + 1;
  }
  // An 8-bit loop may end at card_bytes itself, since its end is one past the last value, but a
  // one-shot must end a byte earlier. With card_bytes 0 the subtraction wraps to a huge limit,
  // hence the separate test for 0 below.
  const std::uint64_t limit = (mode & mxm::mode_loop) ? card_bytes : static_cast<std::uint64_t>(card_bytes) - 1;
  if (card_bytes == 0 || last_byte > limit) return "sample outside the sample block";
  return nullptr;
}

const char* check_instrument(const Block& m, std::uint32_t offset, std::uint32_t card_bytes) {
  if (offset < mxm::header_bytes || !m.holds(offset, mxm::instrument_bytes)) return "instrument outside the module";
  const std::uint8_t* p = m.data + offset;
  const std::uint32_t samples = load_u32(p + mxm::sample_count_at);
  // The note map holds bytes, so it can name no more than 256 samples. The sums are 64-bit and
  // cannot wrap.
  if (samples > 256 || !m.holds(offset + std::uint64_t{mxm::instrument_bytes}, std::uint64_t{mxm::sample_bytes} * samples))
    return "instrument's samples outside the module";
  // An instrument without samples has nothing for its map to name, so the map is not checked.
  if (samples > 0)
    for (std::uint32_t n = 0; n < 96; ++n)
      if (p[mxm::note_map_at + n] >= samples) return "note map names a missing sample";
  if (p[mxm::vibrato_waveform_at] > 3) return "auto-vibrato waveform above 3";
  if (const char* fault = check_envelope(p + mxm::volume_envelope_at)) return fault;
  if (const char* fault = check_envelope(p + mxm::panning_envelope_at)) return fault;
  for (std::uint32_t s = 0; s < samples; ++s)
    if (const char* fault = check_sample(p + mxm::instrument_bytes + mxm::sample_bytes * s, card_bytes)) return fault;
  return nullptr;
}

// Walks every packed row: entries in increasing channel order below the channel count, every
// byte inside the module, notes and effect values in range.
const char* check_pattern(const Block& m, std::uint32_t offset, std::uint32_t channels) {
  if (offset < mxm::header_bytes || !m.holds(offset, 4)) return "pattern outside the module";
  const std::uint32_t rows = load_u32(m.data + offset);
  if (rows < 1 || rows > mxm::max_rows) return "pattern row count not 1 to 256";
  // The four bytes at offset were just found inside the module, so this sum cannot wrap.
  std::uint64_t at = offset + 4;
  for (std::uint32_t row = 0; row < rows; ++row) {
    // Starts afresh in each row; -1 lets channel 0 be the first entry.
    int previous = -1;
    for (;;) {
      if (!m.holds(at, 1)) return "pattern runs past the module's end";
      const std::uint8_t lead = m.data[at++];
      // A zero byte ends the row, and a row without entries is this byte alone.
      if (lead == 0) break;
      const int channel = lead & mxm::lead_channel_mask;
      if (static_cast<std::uint32_t>(channel) >= channels) return "pattern entry for a channel past the channel count";
      if (channel <= previous) return "pattern entries not in increasing channel order";
      previous = channel;
      // The lead's top three bits give the bytes that follow: 0xE3 is channel 3 with 2 + 1 + 2 = 5
      // bytes.
      const std::uint32_t length = ((lead & mxm::lead_note) ? 2 : 0) + ((lead & mxm::lead_volume) ? 1 : 0) +
                                   ((lead & mxm::lead_effect) ? 2 : 0);
      if (!m.holds(at, length)) return "pattern runs past the module's end";
      const std::uint8_t* entry = m.data + at;
      if (lead & mxm::lead_note) {
        if (entry[0] > mxm::note_key_off) return "note above 97";
        entry += 2;
      }
      // Steps over the volume byte so that entry points at the effect, whichever fields came
      // before it.
      if (lead & mxm::lead_volume) ++entry;
      if ((lead & mxm::lead_effect) && entry[0] >= mxm::extended_effect_base && entry[0] <= mxm::last_effect &&
          entry[1] > 15)
        return "extended effect value above 15";
      at += length;
    }
  }
  return nullptr;
}

}  // namespace

const char* find_module_fault(const std::uint8_t* module, std::uint32_t module_bytes) {
  const Block m{module, module_bytes};
  // The literal's terminator makes up the fourth byte, so the zero after the letters is compared
  // too.
  if (module_bytes < 4 || std::memcmp(module, "MXM", 4) != 0) return "not an MXM module";
  if (module_bytes < mxm::header_bytes) return "header cut short";
  const std::uint8_t* h = module;
  const std::uint32_t song_length = load_u32(h + mxm::song_length_at);
  const std::uint32_t channels = load_u32(h + mxm::channel_count_at);
  const std::uint32_t patterns = load_u32(h + mxm::pattern_count_at);
  const std::uint32_t instruments = load_u32(h + mxm::instrument_count_at);
  if (song_length < 1 || song_length > mxm::max_orders) return "song length not 1 to 256";
  if (load_u32(h + mxm::restart_at) >= song_length) return "restart position past the song's end";
  if (channels < 1 || channels > mxm::max_channels) return "channel count not 1 to 32";
  if (patterns > mxm::max_patterns) return "pattern count above 256";
  if (instruments > mxm::max_instruments) return "instrument count above 128";
  if (h[mxm::speed_at] < 1 || h[mxm::speed_at] > 31) return "initial speed not 1 to 31";
  if (h[mxm::tempo_at] < 32) return "initial tempo below 32";
  const std::uint8_t flags = h[mxm::flags_at];
  if (flags & ~(mxm::flag_linear_table | mxm::flag_keep_channel_panning | mxm::flag_delta_coded))
    return "unknown header flags";

  // The frequency conversions need the pitch within these bounds: the linear power works on 16
  // bits around 0, the Amiga division needs a period of at least 100.
  const auto low = static_cast<std::int32_t>(load_u32(h + mxm::pitch_low_at));
  const auto high = static_cast<std::int32_t>(load_u32(h + mxm::pitch_high_at));
  if (low > high) return "pitch bounds reversed";
  if (flags & mxm::flag_linear_table) {
    if (low < -32768 || high > 32767) return "linear pitch bounds outside -32768 to 32767";
  } else if (low < 100 || high > 0x7FFFFF) {
    return "Amiga pitch bounds outside 100 to 8388607";
  }

  const std::uint32_t block_at = load_u32(h + mxm::sample_block_at);
  // Computed in 64 bits, so huge counts in the header cannot wrap to a small size that would pass.
  const std::uint64_t block_bytes =
      mxm::sample_block_bytes(load_u32(h + mxm::sample8_count_at), load_u32(h + mxm::sample16_count_at));
  if (block_at < mxm::header_bytes || !m.holds(block_at, block_bytes)) return "sample block outside the module";
  if (block_bytes > mxm::card_memory_bytes) return "sample block larger than the card's memory";
  // Rounds down to whole 16-byte units: of a 100-byte block 96 bytes count, and a sample reaching
  // into the last 4 is refused.
  const std::uint32_t card_bytes = mxm::uploaded_bytes(block_bytes);

  // A pattern count of 0 passes the header test but fails here, because the song has at least one
  // order.
  for (std::uint32_t o = 0; o < song_length; ++o)
    if (h[mxm::orders_at + o] >= patterns) return "order table names a pattern past the pattern count";
  for (std::uint32_t p = 0; p < patterns; ++p)
    if (const char* fault = check_pattern(m, load_u32(h + mxm::pattern_table_at + 4 * p), channels)) return fault;
  for (std::uint32_t i = 0; i < instruments; ++i)
    if (const char* fault = check_instrument(m, load_u32(h + mxm::instrument_table_at + 4 * i), card_bytes))
      return fault;
  return nullptr;
}

}  // namespace music
