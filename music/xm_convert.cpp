#include "music/xm_convert.h"

#include <algorithm>
#include <cstring>

#include "music/mxm_format.h"
#include "music/sample_fit.h"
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
// parameter follow; otherwise it is the note and all four follow. Version 1.02 stores the row
// count in one byte, less one, and the packed size right after it.
std::string read_pattern(Reader& r, std::size_t at, std::uint32_t channels, std::uint16_t version,
                         MxmPatternData& pattern, std::size_t& next) {
  const std::uint32_t header = r.u32(at);
  const bool short_header = version <= 0x0102;
  std::uint32_t rows = short_header ? r.u8(at + 5) + 1u : r.u16(at + 5);
  const std::uint32_t packed = r.u16(at + (short_header ? 6 : 7));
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

// One sample as its header describes it and where its data lies.
struct SampleSource {
  std::uint32_t values = 0;  // as the header counts them
  bool sixteen_bit = false;
  bool adpcm = false;        // 4-bit indices into a table of 16 deltas, two a byte, low half first
  std::size_t stored_bytes() const {
    if (adpcm) return 16 + (std::size_t{values} + 1) / 2;
    return sixteen_bit ? 2 * std::size_t{values} : values;
  }
};

// Sample data is delta-coded in the XM file, 8- or 16-bit, or packed as ADPCM. A sample cut short
// by the file's end keeps the values the file holds (at least one, silent when there are none).
std::vector<std::int16_t> read_sample_values(Reader& r, std::size_t at, const SampleSource& source) {
  const std::size_t left = at < r.bytes ? r.bytes - at : 0;
  std::size_t values = source.values;
  if (source.adpcm) values = std::min(values, left > 16 ? 2 * (left - 16) : 0);
  else values = std::min(values, source.sixteen_bit ? left / 2 : left);
  std::vector<std::int16_t> out(std::max<std::size_t>(values, 1), 0);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < values; ++i) {
    if (source.adpcm) {
      const std::uint8_t packed = r.data[at + 16 + i / 2];
      const std::uint8_t index = (i & 1) ? packed >> 4 : packed & 15;
      sum = static_cast<std::uint8_t>(sum + r.data[at + index]);
      out[i] = static_cast<std::int8_t>(sum);
    } else if (source.sixteen_bit) {
      sum = static_cast<std::uint16_t>(sum + r.u16(at + 2 * i));
      out[i] = static_cast<std::int16_t>(sum);
    } else {
      sum = static_cast<std::uint8_t>(sum + r.data[at + i]);
      out[i] = static_cast<std::int8_t>(sum);
    }
  }
  return out;
}

// An instrument's header and its sample headers; the sample data comes right after them from
// version 1.04 on, after all the patterns before it.
struct InstrumentRead {
  MxmInstrumentData instrument;
  std::vector<SampleSource> sources;
  std::string error;
  bool cut_short = false;  // the file ends inside these headers
  std::size_t next = 0;    // where the sample data (or the next instrument) starts
};

InstrumentRead read_instrument_headers(Reader& r, std::size_t at) {
  InstrumentRead read;
  r.short_read = false;  // what came before was whole; only this instrument's reads count here
  MxmInstrumentData& instrument = read.instrument;
  const std::uint32_t header = r.u32(at);
  const std::uint16_t samples = header >= 29 ? r.u16(at + ins_samples_at) : 0;
  read.next = at + header;
  if (r.short_read || (samples > 0 && at + header > r.bytes)) {
    read.cut_short = true;
    return read;
  }
  if (header < 4) read.error = "instrument header too small";
  else if (samples > 256) read.error = "instrument with more than 256 samples";
  else if (samples > 0 && header < ins_full_header) read.error = "instrument header too small for its samples";
  if (!read.error.empty() || samples == 0) return read;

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
  std::size_t h = at + header;
  for (std::uint16_t s = 0; s < samples; ++s, h += sample_header) {
    MxmSampleData sample;
    const std::uint32_t length = r.u32(h);
    const std::uint32_t loop_start_bytes = r.u32(h + 4);
    const std::uint32_t loop_length_bytes = r.u32(h + 8);
    const std::uint8_t type = r.u8(h + 14);
    SampleSource source;
    source.sixteen_bit = (type & 0x10) != 0;
    source.adpcm = r.u8(h + 17) == 0xAD;
    if (source.adpcm && source.sixteen_bit) {
      read.error = "ADPCM-packed 16-bit sample (the packing is for 8-bit samples only)";
      return read;
    }
    const std::uint32_t unit = source.sixteen_bit ? 2 : 1;
    source.values = length / unit;
    sample.sixteen_bit = source.sixteen_bit;
    sample.volume = std::min<std::uint8_t>(r.u8(h + 12), 64);
    const auto finetune = static_cast<std::int8_t>(r.u8(h + 13));
    sample.panning = r.u8(h + 15);
    const auto relative_note = static_cast<std::int8_t>(r.u8(h + 16));
    sample.pitch_offset = static_cast<std::int16_t>(relative_note * 256 + finetune * 2);
    const std::uint32_t loop_start = std::min(loop_start_bytes / unit, source.values);
    const std::uint32_t loop_length = std::min(loop_length_bytes / unit, source.values - loop_start);
    if ((type & 3) != 0 && loop_length > 0) {
      sample.loop = (type & 2) ? MxmLoop::ping_pong : MxmLoop::forward;
      sample.loop_start = loop_start;
      sample.loop_length = loop_length;
    }
    read.sources.push_back(source);
    instrument.samples.push_back(sample);
  }
  read.next = h;
  if (r.short_read) read.cut_short = true;
  return read;
}

// Reads the instrument's sample data from at on; returns where it ends. Sets cut_short when the
// file ends before the data does.
std::size_t read_instrument_samples(Reader& r, std::size_t at, InstrumentRead& read, bool& cut_short) {
  MxmInstrumentData& instrument = read.instrument;
  for (std::size_t s = 0; s < read.sources.size(); ++s) {
    MxmSampleData& sample = instrument.samples[s];
    const SampleSource& source = read.sources[s];
    sample.values = read_sample_values(r, at, source);
    if (source.values > 0 && at + source.stored_bytes() > r.bytes) cut_short = true;
    at += source.stored_bytes();
    // An empty sample plays silence: one zero value.
    if (source.values == 0) {
      sample.loop = MxmLoop::none;
      sample.volume = 0;
    }
    clamp_loop_to_values(sample);
  }
  // A note mapped to a sample the instrument lacks is silent: give it a silent sample. With all
  // 256 samples there is none to lack, since a note names its sample in one byte.
  const std::size_t count = instrument.samples.size();
  bool missing = false;
  for (std::uint8_t& s : instrument.note_to_sample)
    if (s >= count) {
      s = static_cast<std::uint8_t>(count);
      missing = true;
    }
  if (missing && count > 0) {
    MxmSampleData silent;
    silent.values = {0};
    silent.volume = 0;
    instrument.samples.push_back(silent);
  }
  return at;
}

}  // namespace

XmConversion convert_xm(const std::uint8_t* xm, std::size_t bytes) {
  XmConversion out;
  Reader r{xm, bytes};
  if (bytes < 80 || std::memcmp(xm, "Extended Module: ", 17) != 0) {
    out.error = "not an XM module";
    return out;
  }
  const std::uint16_t version = r.u16(58);
  if (version < 0x0102) {
    out.error = "XM versions before 1.02 are not supported";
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

  // From version 1.04 on the patterns come first and each instrument's sample data follows its
  // headers; before it the instruments' headers come first, then the patterns, then all the
  // sample data in instrument order.
  const bool data_last = version < 0x0104;
  std::size_t at = 60 + std::size_t{header};
  auto read_patterns = [&] {
    for (std::uint16_t p = 0; p < patterns; ++p) {
      MxmPatternData pattern;
      std::size_t next = at;
      out.error = read_pattern(r, at, channels, version, pattern, next);
      if (!out.error.empty()) return false;
      song.patterns.push_back(std::move(pattern));
      at = next;
    }
    return true;
  };
  if (!data_last && !read_patterns()) return out;

  std::vector<InstrumentRead> reads;
  bool samples_cut_short = false;
  std::uint16_t cut_at = instruments;  // the first instrument the file's end cuts short
  for (std::uint16_t i = 0; i < instruments && cut_at == instruments; ++i) {
    InstrumentRead read = read_instrument_headers(r, at);
    if (!read.error.empty()) {
      out.error = read.error;
      return out;
    }
    if (read.cut_short) {
      cut_at = i;
      break;
    }
    at = read.next;
    if (!data_last) at = read_instrument_samples(r, at, read, samples_cut_short);
    reads.push_back(std::move(read));
  }
  if (data_last && cut_at < instruments && patterns > 0) {
    out.error = "the file ends inside instrument " + std::to_string(cut_at + 1) + "'s header, before the patterns";
    return out;
  }
  if (data_last && cut_at == instruments) {
    if (!read_patterns()) return out;
    for (InstrumentRead& read : reads) at = read_instrument_samples(r, at, read, samples_cut_short);
  }
  // Orders naming patterns the file lacks play an empty pattern of 64 rows.
  while (song.patterns.size() <= highest_order) {
    MxmPatternData empty;
    empty.rows = 64;
    song.patterns.push_back(empty);
  }
  for (InstrumentRead& read : reads) song.instruments.push_back(std::move(read.instrument));
  if (cut_at < instruments) {
    song.instruments.resize(instruments);
    out.notes.push_back(cut_at + 1 == instruments
                            ? "the file ends inside the last instrument's header: instrument " +
                                  std::to_string(instruments) + " is silent"
                            : "the file ends inside instrument " + std::to_string(cut_at + 1) + "'s header: instruments " +
                                  std::to_string(cut_at + 1) + " to " + std::to_string(instruments) + " are silent");
  }
  if (samples_cut_short) out.notes.push_back("the file ends inside the sample data: the samples stop where it ends");
  for (std::string& note : fit_samples_to_card(song)) out.notes.push_back(std::move(note));
  return out;
}

MxmWriteResult xm_to_mxm(const std::uint8_t* xm, std::size_t bytes) {
  XmConversion conversion = convert_xm(xm, bytes);
  if (!conversion.error.empty()) return MxmWriteResult{{}, conversion.error, {}};
  MxmWriteResult result = write_mxm(conversion.song);
  if (result.error.empty()) result.notes = std::move(conversion.notes);
  return result;
}

}  // namespace music
