#include "music/xm_convert.h"

#include <algorithm>
#include <cstring>

#include "music/mxm_format.h"
#include "platform/integer.h"

namespace music {
namespace {

// Bounds-checked reads of the XM file; a read past the end marks the file as cut short.
struct Reader {
  const std::uint8_t* data;
  std::size_t bytes;
  bool short_read = false;

  std::uint8_t u8(std::size_t at) {
    if (at >= bytes) {
      short_read = true;
      return 0;
    }
    return data[at];
  }
  std::uint16_t u16(std::size_t at) { return static_cast<std::uint16_t>(u8(at) | (u8(at + 1) << 8)); }
  std::uint32_t u32(std::size_t at) { return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16); }
};

// XM instrument header fields, from the instrument's start.
constexpr std::size_t ins_samples_at = 27;
constexpr std::size_t ins_sample_header_size_at = 29;
constexpr std::size_t ins_note_map_at = 33;
constexpr std::size_t ins_volume_points_at = 129;
constexpr std::size_t ins_panning_points_at = 177;
constexpr std::size_t ins_volume_count_at = 225;
constexpr std::size_t ins_volume_sustain_at = 227;
constexpr std::size_t ins_volume_type_at = 233;
constexpr std::size_t ins_vibrato_type_at = 235;
constexpr std::size_t ins_fadeout_at = 239;
constexpr std::size_t ins_full_header = 241;

constexpr std::uint8_t envelope_on = 1;
constexpr std::uint8_t envelope_sustain = 2;
constexpr std::uint8_t envelope_loop = 4;

// XM auto-vibrato types (sine, square, ramp up, ramp down) as the player's waveforms, which its
// auto-vibrato hears upside down: the tracker's ramp up moves the period up first, as the
// negated ramp heard upside down does.
constexpr std::uint8_t vibrato_waveform_of_type[4] = {0, 2, 3, 1};

// XM stores absolute tick positions; the module stores the distance to the next point.
MxmEnvelopeData read_envelope(Reader& r, std::size_t points_at, std::uint8_t count, std::uint8_t type,
                              std::uint8_t sustain, std::uint8_t loop_start, std::uint8_t loop_end) {
  MxmEnvelopeData envelope;
  if (!(type & envelope_on) || count == 0) return envelope;
  count = std::min<std::uint8_t>(count, 12);
  for (std::uint8_t i = 0; i < count; ++i) {
    const int x = r.u16(points_at + 4 * i);
    const int next_x = i + 1 < count ? r.u16(points_at + 4 * (i + 1)) : x;
    const int value = std::min<int>(r.u16(points_at + 4 * i + 2), 64);
    envelope.points.push_back(
        {static_cast<std::uint16_t>(std::clamp(next_x - x, 0, 0xFFFF)), static_cast<std::uint16_t>(value)});
  }
  // One point would read as an envelope switched off: a second, equal one keeps it on.
  if (count == 1) envelope.points.push_back({0, envelope.points[0].value});
  if ((type & envelope_sustain) && sustain < count) envelope.sustain = sustain;
  if ((type & envelope_loop) && loop_end < count && loop_start <= loop_end) {
    envelope.loop_start = loop_start;
    envelope.loop_end = loop_end;
  }
  return envelope;
}

// Pattern cells: a byte with bit 7 set says which of note, instrument, volume, effect and
// parameter follow; otherwise it is the note and all four follow.
std::string read_pattern(Reader& r, std::size_t at, std::uint32_t channels, MxmPatternData& pattern, std::size_t& next) {
  const std::uint32_t header = r.u32(at);
  std::uint32_t rows = r.u16(at + 5);
  const std::uint32_t packed = r.u16(at + 7);
  if (r.short_read) return "pattern header cut short";
  if (rows == 0) rows = 64;
  if (rows > 256) return "pattern with more than 256 rows";
  pattern.rows = rows;
  pattern.cells.assign(static_cast<std::size_t>(rows) * channels, MxmCell{});
  std::size_t p = at + header;
  const std::size_t end = p + packed;
  next = end;
  for (std::uint32_t row = 0; row < rows && packed > 0; ++row) {
    for (std::uint32_t c = 0; c < channels && p < end; ++c) {
      std::uint8_t fields = 0x1F;
      std::uint8_t lead = r.u8(p);
      if (lead & 0x80) {
        fields = lead & 0x1F;
        ++p;
      }
      std::uint8_t v[5] = {0, 0, 0, 0, 0};
      for (int f = 0; f < 5; ++f)
        if (fields & (1 << f)) v[f] = r.u8(p++);
      if (r.short_read) return "pattern data cut short";
      MxmCell& cell = pattern.cells[static_cast<std::size_t>(row) * channels + c];
      cell.note = v[0] <= mxm::note_key_off ? v[0] : 0;
      cell.instrument = v[1];
      cell.volume = v[2];
      if (v[3] == 0x0E) {
        cell.effect = static_cast<std::uint8_t>(mxm::extended_effect_base + (v[4] >> 4));
        cell.parameter = v[4] & 15;
      } else if (v[3] <= 0x23) {
        cell.effect = v[3];
        cell.parameter = v[4];
      }
    }
  }
  return {};
}

// Sample data is delta-coded in the XM file, 8- or 16-bit; a file cut short inside its last
// sample gets zeros for the missing values.
std::vector<std::int16_t> read_sample_values(Reader& r, std::size_t at, std::uint32_t values, bool sixteen_bit) {
  std::vector<std::int16_t> out(values);
  std::uint16_t sum = 0;
  for (std::uint32_t i = 0; i < values; ++i) {
    const std::size_t where = at + (sixteen_bit ? 2 * std::size_t{i} : i);
    if (where + (sixteen_bit ? 1 : 0) >= r.bytes) break;
    if (sixteen_bit) {
      sum = static_cast<std::uint16_t>(sum + r.u16(where));
      out[i] = static_cast<std::int16_t>(sum);
    } else {
      sum = static_cast<std::uint8_t>(sum + r.u8(where));
      out[i] = static_cast<std::int8_t>(sum);
    }
  }
  return out;
}

std::string read_instrument(Reader& r, std::size_t at, MxmInstrumentData& instrument, std::size_t& next) {
  const std::uint32_t header = r.u32(at);
  const std::uint16_t samples = header >= 29 ? r.u16(at + ins_samples_at) : 0;
  if (r.short_read) return "instrument header cut short";
  if (header < 4) return "instrument header too small";
  if (samples > 256) return "instrument with more than 256 samples";
  next = at + header;
  if (samples == 0) return {};
  if (header < ins_full_header) return "instrument header too small for its samples";

  for (int n = 0; n < 96; ++n) instrument.note_to_sample[n] = r.u8(at + ins_note_map_at + n);
  const std::uint8_t volume_type = r.u8(at + ins_volume_type_at);
  instrument.volume_envelope =
      read_envelope(r, at + ins_volume_points_at, r.u8(at + ins_volume_count_at), volume_type,
                    r.u8(at + ins_volume_sustain_at), r.u8(at + ins_volume_sustain_at + 1), r.u8(at + ins_volume_sustain_at + 2));
  instrument.panning_envelope =
      read_envelope(r, at + ins_panning_points_at, r.u8(at + ins_volume_count_at + 1), r.u8(at + ins_volume_type_at + 1),
                    r.u8(at + ins_volume_sustain_at + 3), r.u8(at + ins_volume_sustain_at + 4), r.u8(at + ins_volume_sustain_at + 5));
  instrument.vibrato_waveform = vibrato_waveform_of_type[r.u8(at + ins_vibrato_type_at) & 3];
  instrument.vibrato_sweep = r.u8(at + ins_vibrato_type_at + 1);
  instrument.vibrato_depth = r.u8(at + ins_vibrato_type_at + 2);
  instrument.vibrato_rate = r.u8(at + ins_vibrato_type_at + 3);
  instrument.fadeout = r.u16(at + ins_fadeout_at);

  std::uint32_t sample_header = r.u32(at + ins_sample_header_size_at);
  if (sample_header < 40) sample_header = 40;
  struct Header {
    std::uint32_t length, loop_start, loop_length;
    std::uint8_t type;
  };
  std::vector<Header> headers;
  std::size_t h = at + header;
  for (std::uint16_t s = 0; s < samples; ++s, h += sample_header) {
    MxmSampleData sample;
    Header x{r.u32(h), r.u32(h + 4), r.u32(h + 8), r.u8(h + 14)};
    if (r.u8(h + 17) == 0xAD) return "ADPCM-packed samples";
    sample.volume = std::min<std::uint8_t>(r.u8(h + 12), 64);
    const auto finetune = static_cast<std::int8_t>(r.u8(h + 13));
    sample.panning = r.u8(h + 15);
    const auto relative_note = static_cast<std::int8_t>(r.u8(h + 16));
    sample.pitch_offset = static_cast<std::int16_t>(relative_note * 256 + finetune * 2);
    sample.sixteen_bit = (x.type & 0x10) != 0;
    const std::uint32_t unit = sample.sixteen_bit ? 2 : 1;
    const std::uint32_t values = x.length / unit;
    if (values > mxm::card_memory_bytes) return "sample larger than the card's memory";
    const std::uint32_t loop_start = std::min(x.loop_start / unit, values);
    const std::uint32_t loop_length = std::min(x.loop_length / unit, values - loop_start);
    if ((x.type & 3) != 0 && loop_length > 0) {
      sample.loop = (x.type & 2) ? MxmLoop::ping_pong : MxmLoop::forward;
      sample.loop_start = loop_start;
      sample.loop_length = loop_length;
    }
    headers.push_back(x);
    instrument.samples.push_back(sample);
  }
  if (r.short_read) return "sample header cut short";
  std::size_t data = h;
  for (std::size_t s = 0; s < instrument.samples.size(); ++s) {
    MxmSampleData& sample = instrument.samples[s];
    const std::uint32_t unit = sample.sixteen_bit ? 2 : 1;
    sample.values = read_sample_values(r, data, headers[s].length / unit, sample.sixteen_bit);
    data += headers[s].length;
    // An empty sample plays silence: one zero value.
    if (sample.values.empty()) {
      sample.values = {0};
      sample.loop = MxmLoop::none;
      sample.volume = 0;
    }
  }
  next = data;
  // A note mapped to a sample the instrument lacks is silent: give it a silent sample.
  const std::uint8_t count = static_cast<std::uint8_t>(std::min<std::size_t>(instrument.samples.size(), 255));
  bool missing = false;
  for (std::uint8_t& s : instrument.note_to_sample)
    if (s >= count) {
      s = count;
      missing = true;
    }
  if (missing) {
    MxmSampleData silent;
    silent.values = {0};
    silent.volume = 0;
    instrument.samples.push_back(silent);
  }
  return {};
}

}  // namespace

XmConversion convert_xm(const std::uint8_t* xm, std::size_t bytes) {
  XmConversion out;
  Reader r{xm, bytes};
  if (bytes < 80 || std::memcmp(xm, "Extended Module: ", 17) != 0) {
    out.error = "not an XM module";
    return out;
  }
  if (r.u16(58) < 0x0104) {
    out.error = "XM versions before 1.04 are not supported";
    return out;
  }
  const std::uint32_t header = r.u32(60);
  const std::uint16_t song_length = r.u16(64);
  const std::uint16_t restart = r.u16(66);
  const std::uint16_t channels = r.u16(68);
  const std::uint16_t patterns = r.u16(70);
  const std::uint16_t instruments = r.u16(72);
  const std::uint16_t flags = r.u16(74);
  const std::uint16_t speed = r.u16(76);
  const std::uint16_t tempo = r.u16(78);
  MxmSong& song = out.song;
  if (song_length < 1 || song_length > 256) out.error = "song length not 1 to 256";
  else if (channels < 1 || channels > 32) out.error = "channel count not 1 to 32";
  else if (patterns > 256) out.error = "more than 256 patterns";
  else if (instruments > 128) out.error = "more than 128 instruments";
  else if (speed < 1 || speed > 31) out.error = "initial speed not 1 to 31";
  else if (tempo < 32 || tempo > 255) out.error = "initial tempo not 32 to 255";
  if (!out.error.empty()) return out;

  song.channel_count = channels;
  song.restart = restart < song_length ? restart : 0;
  song.speed = static_cast<std::uint8_t>(speed);
  song.tempo = static_cast<std::uint8_t>(tempo);
  song.linear_table = (flags & 1) != 0;
  song.delta_coded = true;
  std::uint32_t highest_order = 0;
  for (std::uint16_t o = 0; o < song_length; ++o) {
    song.orders.push_back(r.u8(80 + o));
    highest_order = std::max<std::uint32_t>(highest_order, song.orders.back());
  }

  std::size_t at = 60 + std::size_t{header};
  for (std::uint16_t p = 0; p < patterns; ++p) {
    MxmPatternData pattern;
    std::size_t next = at;
    out.error = read_pattern(r, at, channels, pattern, next);
    if (!out.error.empty()) return out;
    song.patterns.push_back(std::move(pattern));
    at = next;
  }
  // Orders naming patterns the file lacks play an empty pattern of 64 rows.
  while (song.patterns.size() <= highest_order) {
    MxmPatternData empty;
    empty.rows = 64;
    song.patterns.push_back(empty);
  }
  for (std::uint16_t i = 0; i < instruments; ++i) {
    MxmInstrumentData instrument;
    std::size_t next = at;
    out.error = read_instrument(r, at, instrument, next);
    if (!out.error.empty()) return out;
    song.instruments.push_back(std::move(instrument));
    at = next;
  }
  return out;
}

MxmWriteResult xm_to_mxm(const std::uint8_t* xm, std::size_t bytes) {
  XmConversion conversion = convert_xm(xm, bytes);
  if (!conversion.error.empty()) return MxmWriteResult{{}, conversion.error};
  return write_mxm(conversion.song);
}

}  // namespace music
