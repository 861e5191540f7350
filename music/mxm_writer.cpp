/*
 * Turns a song description into the bytes of a module: header, instruments with their sample
 * records, packed patterns and, last, the sample block. write_mxm checks the song, then lays out
 * the samples, because the header needs their counts and the sample records their card addresses.
 * The header has to be written before the rest, since each later part is appended to the same
 * vector and its offset stored back into the header. plan_samples alone decides where samples go,
 * for the real layout as well as for sample_fit_fault, so the two agree. Errors travel as strings,
 * empty on success.
 */
#include "music/mxm_writer.h"

#include <algorithm>

#include "music/mxm_format.h"
#include "platform/integer.h"

namespace music {
namespace {

using platform::store_u16;
using platform::store_u32;

// Where each sample's values go in the sample block and which card addresses it gets.
struct SamplePlacement {
  std::uint32_t start = 0;
  std::uint32_t loop_start = 0;
  std::uint32_t end = 0;
  std::uint8_t mode = 0;
};

// Returns the first broken limit, or an empty string. The writers further down index and narrow
// these values without testing them again.
std::string check_song(const MxmSong& song) {
  if (song.channel_count < 1 || song.channel_count > mxm::max_channels) return "channel count must be 1 to 32";
  if (song.orders.empty() || song.orders.size() > mxm::max_orders) return "song length must be 1 to 256";
  if (song.restart >= song.orders.size()) return "restart position past the song's end";
  if (song.instruments.size() > mxm::max_instruments) return "more than 128 instruments";
  if (song.patterns.size() > mxm::max_patterns) return "more than 256 patterns";
  if (song.speed < 1 || song.speed > 31) return "initial speed must be 1 to 31";
  if (song.tempo < 32) return "initial tempo below 32";
  // There is at least one order by now, so a song without patterns is refused here.
  for (std::uint8_t p : song.orders)
    if (p >= song.patterns.size()) return "order table names a missing pattern";
  for (const MxmPatternData& pattern : song.patterns) {
    if (pattern.rows < 1 || pattern.rows > mxm::max_rows) return "pattern row count must be 1 to 256";
    // Fewer cells are allowed, and pack_pattern takes the absent ones as empty. With 64 rows and 4
    // channels the most is 256.
    if (pattern.cells.size() > static_cast<std::size_t>(pattern.rows) * song.channel_count)
      return "pattern has more cells than rows x channels";
    for (const MxmCell& cell : pattern.cells) {
      if (cell.note > mxm::note_key_off) return "note above 97";
      if (cell.effect > mxm::last_effect) return "effect number above 0x33";
      if (cell.effect >= mxm::extended_effect_base && cell.parameter > 15) return "extended effect value above 15";
    }
  }
  for (const MxmInstrumentData& instrument : song.instruments) {
    // Without samples the note map is not checked, as in find_module_fault.
    for (std::uint8_t s : instrument.note_to_sample)
      if (!instrument.samples.empty() && s >= instrument.samples.size()) return "note map names a missing sample";
    if (instrument.vibrato_waveform > 3) return "auto-vibrato waveform above 3";
    for (const MxmEnvelopeData* envelope : {&instrument.volume_envelope, &instrument.panning_envelope}) {
      const std::size_t n = envelope->points.size();
      if (n > mxm::max_envelope_points) return "envelope with more than 12 points";
      for (const MxmEnvelopePoint& point : envelope->points)
        if (point.value > mxm::max_envelope_value) return "envelope value above 64";
      // The sustain and loop fields count only when there are points; for an empty envelope
      // write_envelope stores its own.
      if (n > 0 && envelope->sustain != mxm::envelope_off && envelope->sustain >= n) return "envelope sustain past its last point";
      if (n > 0 && envelope->loop_end != mxm::envelope_off &&
          (envelope->loop_end >= n || envelope->loop_start > envelope->loop_end))
        return "envelope loop outside its points";
    }
    for (const MxmSampleData& sample : instrument.samples) {
      if (sample.values.empty()) return "sample with no values";
      if (sample.volume > 64) return "sample volume above 64";
      // A loop of length 0 counts as no loop, the same condition voice_mode uses. The sum is
      // 64-bit so that a large start and length cannot wrap.
      if (sample.loop != MxmLoop::none && sample.loop_length > 0 &&
          static_cast<std::uint64_t>(sample.loop_start) + sample.loop_length > sample.values.size())
        return "sample loop past the sample's end";
    }
  }
  return {};
}

std::uint8_t voice_mode(const MxmSampleData& sample) {
  std::uint8_t mode = sample.sixteen_bit ? mxm::mode_16bit : 0;
  // The ping-pong bit is set only together with the loop bit, because find_module_fault refuses it
  // alone.
  if (sample.loop != MxmLoop::none && sample.loop_length > 0) {
    mode |= mxm::mode_loop;
    if (sample.loop == MxmLoop::ping_pong) mode |= mxm::mode_pingpong;
  }
  return mode;
}

// Card addresses in the units the voice registers count: bytes for 8-bit data, 16-bit values
// (inside a 256 KB bank) for 16-bit data. `first_byte` is where the sample's values begin.
SamplePlacement place(const MxmSampleData& sample, std::uint32_t first_byte) {
  SamplePlacement at;
  at.mode = voice_mode(sample);
  // For 16-bit data the byte offset is halved inside its bank: byte 0x40020 becomes address
  // 0x40010.
  const std::uint32_t first = sample.sixteen_bit ? mxm::address16_from_byte(first_byte) : first_byte;
  const std::uint32_t length = static_cast<std::uint32_t>(sample.values.size());
  at.start = first;
  // A loop's end is one past its last value, a one-shot's end is the last value itself. From
  // address 100, a loop start of 20 and length of 30 give 120 and 150, while a one-shot of 50
  // values ends at 149. Values behind a loop's end stay in the block, but no address names them.
  if (at.mode & mxm::mode_loop) {
    at.loop_start = first + sample.loop_start;
    at.end = first + sample.loop_start + sample.loop_length;
  } else {
    at.loop_start = first;
    at.end = first + (length > 0 ? length - 1 : 0);
  }
  return at;
}

void write_envelope(std::uint8_t* at, const MxmEnvelopeData& envelope, std::uint16_t off_value) {
  // An envelope without points becomes a single point holding off_value, with sustain and loop
  // off. The point's tick count stays at the 0 that write_instrument filled in.
  if (envelope.points.empty()) {
    at[mxm::last_point_at] = 0;
    at[mxm::sustain_at] = mxm::envelope_off;
    at[mxm::loop_start_at] = 0;
    at[mxm::loop_end_at] = mxm::envelope_off;
    store_u16(at + mxm::points_at + 2, off_value);
    return;
  }
  at[mxm::last_point_at] = static_cast<std::uint8_t>(envelope.points.size() - 1);
  at[mxm::sustain_at] = envelope.sustain;
  at[mxm::loop_start_at] = envelope.loop_start;
  at[mxm::loop_end_at] = envelope.loop_end;
  for (std::size_t i = 0; i < envelope.points.size(); ++i) {
    const bool last = i + 1 == envelope.points.size();
    // The last point has no next one, so its tick count is written as 0 whatever the song says.
    store_u16(at + mxm::points_at + 4 * i, last ? 0 : envelope.points[i].ticks_to_next);
    store_u16(at + mxm::points_at + 4 * i + 2, envelope.points[i].value);
  }
}

void pack_pattern(std::vector<std::uint8_t>& out, const MxmPatternData& pattern, std::uint32_t channels) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  // The pointer is taken after the resize, which may have moved the bytes.
  store_u32(out.data() + at, pattern.rows);
  for (std::uint32_t row = 0; row < pattern.rows; ++row) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      const std::size_t index = static_cast<std::size_t>(row) * channels + c;
      // Leaves only the channel loop, so a row without cells still gets its closing zero byte.
      if (index >= pattern.cells.size()) break;
      const MxmCell& cell = pattern.cells[index];
      // There are at most 32 channels, so the number fits the lead's low five bits.
      std::uint8_t lead = static_cast<std::uint8_t>(c);
      // Note and instrument share one bit: an instrument alone is written with note 0, and a note
      // alone with instrument 0.
      if (cell.note || cell.instrument) lead |= mxm::lead_note;
      if (cell.volume) lead |= mxm::lead_volume;
      if (cell.effect || cell.parameter) lead |= mxm::lead_effect;
      // An empty cell must write nothing: on channel 0 its lead would be 0, which readers take as
      // the end of the row.
      if (lead == c) continue;
      out.push_back(lead);
      if (lead & mxm::lead_note) {
        out.push_back(cell.note);
        out.push_back(cell.instrument);
      }
      if (lead & mxm::lead_volume) out.push_back(cell.volume);
      if (lead & mxm::lead_effect) {
        out.push_back(cell.effect);
        out.push_back(cell.parameter);
      }
    }
    // Ends the row. A row whose only cell is note 49, instrument 1 on channel 2 comes out as 0x22,
    // 49, 1, 0.
    out.push_back(0);
  }
}

std::uint64_t value_count(const MxmSong& song, bool sixteen_bit) {
  std::uint64_t count = 0;
  for (const MxmInstrumentData& instrument : song.instruments)
    for (const MxmSampleData& sample : instrument.samples)
      if (sample.sixteen_bit == sixteen_bit) count += sample.values.size();
  return count;
}

// Where every sample's values begin in the sample block, by instrument, and the block's two
// parts with their padding.
struct SamplePlan {
  std::uint32_t count8 = 0;   // 8-bit values, padding included
  std::uint32_t count16 = 0;  // 16-bit values, bank gaps and padding included
  std::vector<std::vector<std::uint32_t>> first_byte;
  std::string error;          // empty when every sample can be placed
};

// The 16-bit values a sample needs in its bank: its own, and for a loop the value after the
// loop's end, which the card reads.
std::uint64_t sixteen_bit_reach(const MxmSampleData& sample) {
  const std::uint64_t length = sample.values.size();
  if (!(voice_mode(sample) & mxm::mode_loop)) return length;
  // With 1000 values, a loop from 200 of length 800 needs 1001, but one of length 300 needs 501
  // and the sample's own 1000 decide.
  return std::max(length, std::uint64_t{sample.loop_start} + sample.loop_length + 1);
}

// 8-bit samples one after another from address 0; 16-bit ones after them, each inside one 256 KB
// bank of card memory (the card's 16-bit addressing wraps there): one that would cross a bank's
// end starts the next bank instead.
SamplePlan plan_samples(const MxmSong& song) {
  constexpr std::uint64_t bank_bytes = 1u << 18;
  SamplePlan plan;
  const std::uint64_t values8 = value_count(song, false);
  // Tested before the count is narrowed to 32 bits below.
  if (values8 > mxm::card_memory_bytes) {
    plan.error = "sample data larger than the card's 1 MB";
    return plan;
  }
  // Rounded up to 16 bytes, 100 to 112 for example, so that the 16-bit values begin at an even
  // address.
  plan.count8 = (static_cast<std::uint32_t>(values8) + 15) & ~15u;
  plan.first_byte.resize(song.instruments.size());
  std::uint32_t next8 = 0;
  std::uint64_t next16 = plan.count8;
  // The furthest byte any 16-bit sample needs. It is kept apart from next16 because the extra
  // value after a loop may be the next sample's first one, yet must still be in the block when no
  // sample follows.
  std::uint64_t end16 = plan.count8;
  for (std::size_t i = 0; i < song.instruments.size(); ++i) {
    for (const MxmSampleData& sample : song.instruments[i].samples) {
      if (!sample.sixteen_bit) {
        plan.first_byte[i].push_back(next8);
        next8 += static_cast<std::uint32_t>(sample.values.size());
        continue;
      }
      const std::uint64_t reach = 2 * sixteen_bit_reach(sample);
      // Has to be refused here, because starting in the next bank would not make it fit either.
      if (reach > bank_bytes) {
        plan.error = "16-bit sample longer than a 256 KB bank of card memory";
        return plan;
      }
      // Compares the banks of the first and last byte, and the - 1 lets a sample end exactly at a
      // bank's end. At 262000 a reach of 1000 would end at byte 262999, in bank 1, so the sample
      // starts at 262144 instead.
      if ((next16 + reach - 1) / bank_bytes != next16 / bank_bytes) next16 = (next16 / bank_bytes + 1) * bank_bytes;
      if (next16 + reach > mxm::card_memory_bytes) {
        plan.error = "sample data larger than the card's 1 MB";
        return plan;
      }
      plan.first_byte[i].push_back(static_cast<std::uint32_t>(next16));
      end16 = std::max(end16, next16 + reach);
      next16 += 2 * sample.values.size();
    }
  }
  // Rounded up to 8 values, 13 to 16 for example. Both parts are then multiples of 16 bytes, so
  // uploaded_bytes cuts nothing off the block.
  plan.count16 = (static_cast<std::uint32_t>((end16 - plan.count8) / 2) + 7) & ~7u;
  if (mxm::sample_block_bytes(plan.count8, plan.count16) > mxm::card_memory_bytes)
    plan.error = "sample data larger than the card's 1 MB";
  return plan;
}

// The sample block as the card holds it, and where each sample went, by instrument.
struct SampleBlock {
  std::uint32_t count8 = 0;
  std::uint32_t count16 = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::vector<SamplePlacement>> placements;
};

// Empty when the samples fit the card, else what does not.
std::string lay_out_samples(const MxmSong& song, SampleBlock& block) {
  const SamplePlan plan = plan_samples(song);
  if (!plan.error.empty()) return plan.error;
  block.count8 = plan.count8;
  block.count16 = plan.count16;
  // Filled with zeros, which then stand in the padding, the bank gaps and the place after a loop
  // that ends the data.
  block.bytes.assign(static_cast<std::size_t>(mxm::sample_block_bytes(block.count8, block.count16)), 0);
  block.placements.resize(song.instruments.size());
  for (std::size_t i = 0; i < song.instruments.size(); ++i) {
    for (std::size_t s = 0; s < song.instruments[i].samples.size(); ++s) {
      const MxmSampleData& sample = song.instruments[i].samples[s];
      const std::uint32_t first = plan.first_byte[i][s];
      block.placements[i].push_back(place(sample, first));
      for (std::size_t v = 0; v < sample.values.size(); ++v) {
        // first is a byte offset for both widths, so 16-bit values advance by two.
        if (sample.sixteen_bit) store_u16(block.bytes.data() + first + 2 * v, static_cast<std::uint16_t>(sample.values[v]));
        else block.bytes[first + v] = static_cast<std::uint8_t>(sample.values[v]);
      }
    }
  }
  // Done once all samples are in place, and over the padding and gaps too, because the decoder's
  // sums run through each part from end to end and not sample by sample.
  if (song.delta_coded) mxm::delta_encode(block.bytes.data(), block.count8, block.count16);
  return {};
}

void write_header(std::vector<std::uint8_t>& out, const MxmSong& song, const SampleBlock& block) {
  // The zeros also supply the fourth magic byte and the unused table entries. The offsets of
  // instruments, patterns and the sample block are filled in later.
  out.assign(mxm::header_bytes, 0);
  out[0] = 'M';
  out[1] = 'X';
  out[2] = 'M';
  store_u32(&out[mxm::song_length_at], static_cast<std::uint32_t>(song.orders.size()));
  store_u32(&out[mxm::restart_at], song.restart);
  store_u32(&out[mxm::channel_count_at], song.channel_count);
  store_u32(&out[mxm::pattern_count_at], static_cast<std::uint32_t>(song.patterns.size()));
  store_u32(&out[mxm::instrument_count_at], static_cast<std::uint32_t>(song.instruments.size()));
  out[mxm::speed_at] = song.speed;
  out[mxm::tempo_at] = song.tempo;
  out[mxm::flags_at] = static_cast<std::uint8_t>((song.linear_table ? mxm::flag_linear_table : 0) |
                                                 (song.keep_channel_panning ? mxm::flag_keep_channel_panning : 0) |
                                                 (song.delta_coded ? mxm::flag_delta_coded : 0));
  store_u32(&out[mxm::sample8_count_at], block.count8);
  store_u32(&out[mxm::sample16_count_at], block.count16);
  std::int32_t low = song.pitch_low;
  std::int32_t high = song.pitch_high;
  // Both bounds at 0 mean that the song sets none, and the defaults depend on the frequency table
  // chosen. A single 0 is kept as a real bound.
  if (low == 0 && high == 0) {
    low = song.linear_table ? linear_pitch_low : amiga_pitch_low;
    high = song.linear_table ? linear_pitch_high : amiga_pitch_high;
  }
  store_u32(&out[mxm::pitch_low_at], static_cast<std::uint32_t>(low));
  store_u32(&out[mxm::pitch_high_at], static_cast<std::uint32_t>(high));
  // All 32 entries are written, whatever the channel count.
  for (std::size_t c = 0; c < 32; ++c) out[mxm::panning_at + c] = song.panning[c];
  for (std::size_t o = 0; o < song.orders.size(); ++o) out[mxm::orders_at + o] = song.orders[o];
}

// Instrument i at the end of out, its offset in the instrument table.
void write_instrument(std::vector<std::uint8_t>& out, std::size_t i, const MxmInstrumentData& instrument,
                      const std::vector<SamplePlacement>& placements) {
  const std::size_t at = out.size();
  store_u32(&out[mxm::instrument_table_at + 4 * i], static_cast<std::uint32_t>(at));
  out.resize(at + mxm::instrument_bytes + mxm::sample_bytes * instrument.samples.size(), 0);
  // Taken after the resize, which may move the bytes. It stays valid to the end because nothing
  // below makes out grow.
  std::uint8_t* p = &out[at];
  store_u32(p + mxm::sample_count_at, static_cast<std::uint32_t>(instrument.samples.size()));
  for (std::size_t n = 0; n < 96; ++n) p[mxm::note_map_at + n] = instrument.note_to_sample[n];
  store_u16(p + mxm::fadeout_at, instrument.fadeout);
  p[mxm::vibrato_waveform_at] = instrument.vibrato_waveform;
  p[mxm::vibrato_sweep_at] = instrument.vibrato_sweep;
  p[mxm::vibrato_depth_at] = instrument.vibrato_depth;
  p[mxm::vibrato_rate_at] = instrument.vibrato_rate;
  // Without points the volume envelope holds 64, the highest value, and the panning envelope 32,
  // the middle of the range.
  write_envelope(p + mxm::volume_envelope_at, instrument.volume_envelope, 64);
  write_envelope(p + mxm::panning_envelope_at, instrument.panning_envelope, 32);
  for (std::size_t s = 0; s < instrument.samples.size(); ++s) {
    const MxmSampleData& sample = instrument.samples[s];
    const SamplePlacement& placed = placements[s];
    std::uint8_t* r = p + mxm::instrument_bytes + mxm::sample_bytes * s;
    mxm::store_u24(r + mxm::sample_start_at, placed.start);
    mxm::store_u24(r + mxm::sample_loop_at, placed.loop_start);
    mxm::store_u24(r + mxm::sample_end_at, placed.end);
    r[mxm::sample_mode_at] = placed.mode;
    r[mxm::sample_volume_at] = sample.volume;
    r[mxm::sample_panning_at] = sample.panning;
    // The cast keeps the bits of a negative offset: -1 is stored as 0xFFFF.
    store_u16(r + mxm::sample_pitch_at, static_cast<std::uint16_t>(sample.pitch_offset));
  }
}

}  // namespace

std::string sample_fit_fault(const MxmSong& song, std::uint64_t& block_bytes) {
  const SamplePlan plan = plan_samples(song);
  // Set on a fault too, but then it covers only what was counted: 0 when the 8-bit values alone
  // are too many, or just the padded 8-bit part when a 16-bit sample does not fit.
  block_bytes = mxm::sample_block_bytes(plan.count8, plan.count16);
  return plan.error;
}

MxmWriteResult write_mxm(const MxmSong& song) {
  MxmWriteResult result;
  result.error = check_song(song);
  // On an error the result goes back before a module byte is written.
  if (!result.error.empty()) return result;
  SampleBlock block;
  result.error = lay_out_samples(song, block);
  if (!result.error.empty()) return result;

  std::vector<std::uint8_t>& out = result.bytes;
  write_header(out, song, block);
  for (std::size_t i = 0; i < song.instruments.size(); ++i)
    write_instrument(out, i, song.instruments[i], block.placements[i]);
  for (std::size_t p = 0; p < song.patterns.size(); ++p) {
    // The present size is the offset at which pack_pattern appends this pattern, so it has to be
    // stored before the call.
    store_u32(&out[mxm::pattern_table_at + 4 * p], static_cast<std::uint32_t>(out.size()));
    pack_pattern(out, song.patterns[p], song.channel_count);
  }
  store_u32(&out[mxm::sample_block_at], static_cast<std::uint32_t>(out.size()));
  out.insert(out.end(), block.bytes.begin(), block.bytes.end());
  return result;
}

}  // namespace music
