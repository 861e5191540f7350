#include "music/player_tick.h"

#include <algorithm>

#include "music/mxm_format.h"
#include "music/pitch.h"
#include "platform/integer.h"

namespace music {
namespace {

using platform::load_u16;
using platform::load_u32;

// Effect numbers as the module stores them.
enum Effect : std::uint8_t {
  arpeggio = 0x00, portamento_up = 0x01, portamento_down = 0x02, tone_portamento = 0x03, vibrato = 0x04,
  tone_portamento_volume_slide = 0x05, vibrato_volume_slide = 0x06, tremolo = 0x07, set_panning = 0x08,
  sample_offset = 0x09, volume_slide = 0x0A, position_jump = 0x0B, set_volume = 0x0C, pattern_break = 0x0D,
  set_speed_tempo = 0x0F, set_global_volume = 0x10, global_volume_slide = 0x11, key_off = 0x14,
  set_envelope_position = 0x15, panning_slide = 0x19, multi_retrigger = 0x1B, sync = 0x1C, tremor = 0x1D,
  extra_fine_portamento = 0x21, fine_portamento_up = 0x25, fine_portamento_down = 0x26, glissando_control = 0x27,
  vibrato_waveform = 0x28, pattern_loop = 0x2A, tremolo_waveform = 0x2B, set_panning_16 = 0x2C,
  retrigger_note = 0x2D, fine_volume_up = 0x2E, fine_volume_down = 0x2F, note_cut = 0x30, note_delay = 0x31,
  pattern_delay = 0x32, sync_e = 0x33,
};

// What this tick's effects add to the output values without changing the channel's own.
struct OutputChange {
  std::int32_t pitch = 0;        // vibrato, pitch_value units
  std::int32_t semitones = 0;    // arpeggio
  std::int32_t volume = 0;       // tremolo
  bool glissando = false;        // tone portamento heard in semitone steps
  bool arpeggio = false;         // an arpeggio runs: its notes count from the nearest semitone
};

struct Tick {
  PlayerState& s;

  bool linear() const { return (s.flags & mxm::flag_linear_table) != 0; }
  const std::uint8_t* at(std::uint32_t offset) const { return s.module + offset; }
  std::uint32_t instrument_record(std::uint8_t number) const {
    return load_u32(at(mxm::instrument_table_at + 4u * (number - 1u)));
  }
  std::int32_t clamp_pitch(std::int64_t pitch) const {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(pitch, s.pitch_low, s.pitch_high));
  }
  static std::uint8_t clamp_volume(int volume) { return static_cast<std::uint8_t>(std::clamp(volume, 0, 64)); }
  // Every change of the volume goes through here: it also ends a silence left by a tremor.
  static void change_volume(ChannelState& channel, int volume) {
    channel.volume = clamp_volume(volume);
    channel.tremor_silenced = false;
  }
  static std::uint8_t clamp_panning(int panning) { return static_cast<std::uint8_t>(std::clamp(panning, 0, 255)); }

  // --- Song position. ---

  std::uint8_t next_byte() { return s.row_cursor < s.module_bytes ? s.module[s.row_cursor++] : 0; }

  void skip_row() {
    for (std::uint8_t lead = next_byte(); lead != 0; lead = next_byte())
      s.row_cursor += ((lead & mxm::lead_note) ? 2u : 0u) + ((lead & mxm::lead_volume) ? 1u : 0u) +
                      ((lead & mxm::lead_effect) ? 2u : 0u);
  }

  void take_jump() {
    s.jump_pending = false;
    std::uint32_t order = s.pending_order;
    if (order != s.current_order)
      for (ChannelState& channel : s.channels) channel.loop_row = channel.loop_count = 0;
    if (order >= s.song_length) order = s.restart;
    s.current_order = order;
    s.pattern = load_u32(at(mxm::pattern_table_at + 4u * s.module[mxm::orders_at + order]));
    s.pattern_rows = load_u32(at(s.pattern));
    s.row = s.pending_row < s.pattern_rows ? s.pending_row : 0;
    s.row_cursor = s.pattern + mxm::pattern_rows_at;
    for (std::uint32_t r = 0; r < s.row; ++r) skip_row();
  }

  void read_entries() {
    for (std::uint32_t c = 0; c < s.channel_count; ++c) {
      RowEntry entry;
      const std::uint8_t lead = s.row_cursor < s.module_bytes ? s.module[s.row_cursor] : 0;
      if (lead != 0 && (lead & mxm::lead_channel_mask) == c) {
        ++s.row_cursor;
        if (lead & mxm::lead_note) {
          entry.note = next_byte();
          entry.instrument = next_byte();
        }
        if (lead & mxm::lead_volume) entry.volume = next_byte();
        if (lead & mxm::lead_effect) {
          entry.effect = next_byte();
          entry.parameter = next_byte();
        }
      }
      s.channels[c].entry = entry;
    }
    next_byte();  // the row's end
  }

  void read_row() {
    if (!s.jump_pending && ++s.row >= s.pattern_rows) {
      s.jump_pending = true;
      s.pending_order = s.current_order + 1;
      s.pending_row = 0;
    }
    if (s.jump_pending) take_jump();
    read_entries();
    s.order_jump_in_row = false;
    s.position_jump_in_row = false;
  }

  // --- Notes and instruments. ---

  void restart_voice(ChannelState& channel) {
    if (channel.sample == 0) return;
    channel.playing = true;
    channel.restart_pending = true;
    channel.start_pending = true;
    channel.start_offset = 0;
  }

  void reset_instrument(ChannelState& channel) {
    reset_volume(channel);
    restart_envelopes(channel);
  }

  // The sample's own volume and panning (the panning not when the module keeps the channel's).
  void reset_volume(ChannelState& channel) {
    if (channel.sample == 0) return;
    change_volume(channel, at(channel.sample)[mxm::sample_volume_at]);
    if (!(s.flags & mxm::flag_keep_channel_panning)) channel.panning = at(channel.sample)[mxm::sample_panning_at];
  }

  // The key goes down again: envelopes, fadeout, auto-vibrato and the effect waveforms start over.
  void restart_envelopes(ChannelState& channel) {
    channel.key_held = true;
    channel.fade_level = 32768;
    if (channel.sounding_instrument != 0)
      channel.fadeout = load_u16(at(instrument_record(channel.sounding_instrument) + mxm::fadeout_at));
    channel.volume_envelope = {};
    channel.panning_envelope = {};
    start_auto_vibrato(channel);
    if (!(channel.vibrato_waveform & 4)) channel.vibrato_position = 0;
    if (!(channel.tremolo_waveform & 4)) channel.tremolo_position = 0;
    channel.retrigger_count = 0;
    channel.tremor_count = 0;
    channel.tremor_on = false;
  }

  // Without a sweep the depth is full at once; with one it grows by depth x 256 / sweep a tick,
  // from the note's first tick.
  void start_auto_vibrato(ChannelState& channel) {
    channel.auto_vibrato_position = 0;
    channel.auto_vibrato_depth = 0;
    channel.auto_vibrato_step = 0;
    if (channel.sounding_instrument == 0) return;
    const std::uint8_t* instrument = at(instrument_record(channel.sounding_instrument));
    const int depth = instrument[mxm::vibrato_depth_at];
    const int sweep = instrument[mxm::vibrato_sweep_at];
    if (sweep == 0) channel.auto_vibrato_depth = static_cast<std::uint16_t>(depth * 256);
    else channel.auto_vibrato_step = static_cast<std::uint16_t>(depth * 256 / sweep);
  }

  void apply_note(ChannelState& channel, const RowEntry& entry, bool by_note_delay = false) {
    const bool instrument_given = entry.instrument != 0 && entry.instrument <= s.instrument_count;
    if (instrument_given) channel.instrument = entry.instrument;
    if (entry.note == mxm::note_key_off) {
      // With an instrument number the volume comes back, but the key stays up and fades.
      release_key(channel, by_note_delay);
      if (instrument_given) reset_volume(channel);
      return;
    }
    if (entry.note >= 1 && entry.note <= mxm::last_note && channel.instrument != 0) {
      const std::uint32_t instrument = instrument_record(channel.instrument);
      const std::uint32_t samples = load_u32(at(instrument + mxm::sample_count_at));
      if (samples == 0) {
        channel.playing = false;
        channel.sample = 0;
        channel.sounding_instrument = channel.instrument;
      } else {
        const std::uint32_t sample = instrument + mxm::instrument_bytes +
                                     mxm::sample_bytes * at(instrument + mxm::note_map_at)[entry.note - 1];
        const std::int16_t offset = platform::load_s16(at(sample + mxm::sample_pitch_at));
        const std::int32_t pitch = clamp_pitch(note_pitch(linear(), entry.note, offset));
        // A note brought by a note delay is struck even beside a volume-column portamento, whose
        // target stays the one it had.
        const bool portamento = !by_note_delay && (entry.effect == tone_portamento ||
                                                   entry.effect == tone_portamento_volume_slide ||
                                                   (entry.volume >> 4) == 0xF);
        // A tone portamento only sets its target; with nothing playing the note stays silent.
        // Any other note leaves the target for a later portamento without a note.
        if (portamento) {
          channel.target_pitch = pitch;
          channel.portamento_direction = pitch == channel.pitch ? 0 : pitch > channel.pitch ? 1 : 2;
        } else {
          channel.sounding_instrument = channel.instrument;
          channel.new_sample = true;
          channel.sample = sample;
          channel.pitch_offset = offset;
          channel.note = entry.note;
          channel.pitch = pitch;
          restart_voice(channel);
        }
      }
    }
    if (instrument_given) reset_instrument(channel);
  }

  // Without a volume envelope (a single point) a release silences the note at once: a volume
  // command can bring it back, and it then fades out. A release brought late by a note delay
  // leaves the key down: it only silences a note without an envelope, and restarts the
  // envelopes of one with an envelope.
  void release_key(ChannelState& channel, bool by_note_delay = false) {
    const bool no_envelope =
        channel.sounding_instrument != 0 &&
        at(instrument_record(channel.sounding_instrument))[mxm::volume_envelope_at + mxm::last_point_at] == 0;
    if (no_envelope) change_volume(channel, 0);
    if (!by_note_delay) channel.key_held = false;
    else if (!no_envelope) restart_envelopes(channel);
  }

  // --- Row parts of the volume column and the effect. ---

  void volume_column_row(ChannelState& channel, std::uint8_t v) {
    const std::uint8_t x = v & 15;
    if (v >= 0x10 && v <= 0x5F) {
      change_volume(channel, v - 0x10);
      return;
    }
    switch (v >> 4) {
      case 0x8: change_volume(channel, channel.volume - x); break;
      case 0x9: change_volume(channel, channel.volume + x); break;
      case 0xA: if (x) channel.vibrato_speed = x; break;
      case 0xB: if (x) channel.vibrato_depth = x; break;
      case 0xC: channel.panning = static_cast<std::uint8_t>(x * 17); break;
      case 0xF: if (x) channel.tone_portamento_speed = static_cast<std::uint8_t>(x * 16); break;
      default: break;
    }
  }

  void jump_to(std::uint32_t order, std::uint32_t row) {
    s.pending_order = order;
    s.pending_row = row;
    s.jump_pending = true;
  }

  void pattern_loop_row(ChannelState& channel, std::uint8_t p) {
    if (p == 0) {
      channel.loop_row = static_cast<std::uint8_t>(s.row);
      return;
    }
    if (channel.loop_count == 0) {
      channel.loop_count = p;
    } else if (--channel.loop_count == 0) {
      return;
    }
    // Next to a B or D of the same row the loop's row is kept but the order is theirs.
    jump_to(s.position_jump_in_row ? s.pending_order : s.current_order, channel.loop_row);
  }

  void effect_row(ChannelState& channel, const RowEntry& entry) {
    const std::uint8_t p = entry.parameter;
    const std::uint8_t hi = p >> 4;
    const std::uint8_t lo = p & 15;
    switch (entry.effect) {
      case portamento_up: if (p) channel.portamento_up = p; break;
      case portamento_down: if (p) channel.portamento_down = p; break;
      // Beside a volume-column portamento the parameter is lost: that one's speed slides twice.
      case tone_portamento:
        if (p && (entry.volume >> 4) != 0xF) channel.tone_portamento_speed = p;
        break;
      case vibrato:
        if (hi) channel.vibrato_speed = hi;
        if (lo) channel.vibrato_depth = lo;
        break;
      case tone_portamento_volume_slide:
      case vibrato_volume_slide:
      case volume_slide: if (p) channel.volume_slide = p; break;
      case tremolo:
        if (hi) channel.tremolo_speed = hi;
        if (lo) channel.tremolo_depth = lo;
        break;
      case set_panning: channel.panning = p; break;
      case sample_offset:
        // Next to a volume-column portamento the offset is ignored, and not remembered.
        if ((entry.volume >> 4) == 0xF) break;
        if (p) channel.sample_offset = p;
        if (channel.start_pending && entry.note >= 1 && entry.note <= mxm::last_note)
          channel.start_offset = std::uint32_t{channel.sample_offset} * 256;
        break;
      case position_jump:
        jump_to(p, 0);
        s.order_jump_in_row = true;
        s.position_jump_in_row = true;
        break;
      case set_volume: change_volume(channel, p); break;
      case pattern_break:
        jump_to(s.order_jump_in_row ? s.pending_order : s.current_order + 1, hi * 10u + lo);
        s.position_jump_in_row = true;
        break;
      case set_speed_tempo:
        if (p >= 1 && p < 32) s.speed = p;
        if (p >= 32) s.tick_period = 2983615 / p;
        break;
      case set_global_volume: s.global_volume = clamp_volume(p); break;
      case global_volume_slide: if (p) channel.global_volume_slide = p; break;
      case set_envelope_position: set_envelope_ticks(channel, p); break;
      case panning_slide: if (p) channel.panning_slide = p; break;
      case multi_retrigger:
        if (hi) channel.retrigger = static_cast<std::uint8_t>((channel.retrigger & 0x0F) | (hi << 4));
        if (lo) channel.retrigger = static_cast<std::uint8_t>((channel.retrigger & 0xF0) | lo);
        break;
      case sync:
      case sync_e: s.sync_value = p; break;
      case tremor: if (p) channel.tremor = p; break;
      case extra_fine_portamento:
        if (hi == 1) {
          if (lo) channel.extra_fine_up = lo;
          channel.pitch = clamp_pitch(std::int64_t{channel.pitch} - 4 * channel.extra_fine_up);
        } else if (hi == 2) {
          if (lo) channel.extra_fine_down = lo;
          channel.pitch = clamp_pitch(std::int64_t{channel.pitch} + 4 * channel.extra_fine_down);
        }
        break;
      case fine_portamento_up:
        if (p) channel.fine_portamento_up = p;
        channel.pitch = clamp_pitch(std::int64_t{channel.pitch} - 16 * channel.fine_portamento_up);
        break;
      case fine_portamento_down:
        if (p) channel.fine_portamento_down = p;
        channel.pitch = clamp_pitch(std::int64_t{channel.pitch} + 16 * channel.fine_portamento_down);
        break;
      case glissando_control: channel.glissando = p != 0; break;
      case vibrato_waveform: channel.vibrato_waveform = p & 7; break;
      case pattern_loop: pattern_loop_row(channel, p); break;
      case tremolo_waveform: channel.tremolo_waveform = p & 7; break;
      case set_panning_16: channel.panning = static_cast<std::uint8_t>(p * 17); break;
      case fine_volume_up:
        if (p) channel.fine_volume_up = p;
        change_volume(channel, channel.volume + channel.fine_volume_up);
        break;
      case fine_volume_down:
        if (p) channel.fine_volume_down = p;
        change_volume(channel, channel.volume - channel.fine_volume_down);
        break;
      case note_cut: if (p == 0) change_volume(channel, 0); break;
      // With several in a row the rightmost one counts, even with 0.
      case pattern_delay: s.pattern_delay = p; break;
      default: break;
    }
  }

  // The tracker reads K00 as a key-off in the note column: a note beside it is dropped, and an
  // instrument or volume beside it acts as it does beside a key-off (a note without a volume
  // envelope fades rather than stopping). Beside a volume-column portamento the K00 is dropped
  // and the note stays the portamento's target.
  static void read_key_off_at_once(RowEntry& entry) {
    if (entry.effect != key_off || entry.parameter != 0) return;
    if ((entry.volume >> 4) != 0xF) entry.note = mxm::note_key_off;
    entry.effect = 0;
  }

  void apply_row(ChannelState& channel) {
    read_key_off_at_once(channel.entry);
    const RowEntry& entry = channel.entry;
    // A note delay holds the note, instrument and volume column back to its tick.
    if (entry.effect == note_delay && entry.parameter != 0) {
      channel.delayed = entry;
    } else {
      apply_note(channel, entry);
      volume_column_row(channel, entry.volume);
    }
    effect_row(channel, entry);
  }

  // --- Tick parts. ---

  void slide_volume(ChannelState& channel, std::uint8_t p) {
    if (p >> 4) change_volume(channel, channel.volume + (p >> 4));
    else change_volume(channel, channel.volume - (p & 15));
  }

  // The slide keeps the direction it was given with its target: once a slide down has reached the
  // target it slides up, so a pitch moved past the target from there jumps back to it.
  void slide_tone(ChannelState& channel, OutputChange& change) {
    const std::int32_t step = 16 * channel.tone_portamento_speed;
    if (channel.portamento_direction == 2) {
      channel.pitch -= step;
      if (channel.pitch <= channel.target_pitch) {
        channel.pitch = channel.target_pitch;
        channel.portamento_direction = 1;
      }
    } else if (channel.portamento_direction == 1) {
      channel.pitch = std::min(channel.pitch + step, channel.target_pitch);
    }
    change.glissando = channel.glissando;
  }

  void run_vibrato(ChannelState& channel, OutputChange& change) {
    const int wave = s.waveforms[channel.vibrato_waveform & 3][channel.vibrato_position];
    // Run by both the volume column and the effect, the waveform advances twice but is heard once.
    change.pitch = wave * channel.vibrato_depth / 2;
    channel.vibrato_position = static_cast<std::uint8_t>(channel.vibrato_position + 4 * channel.vibrato_speed);
  }

  void run_tremolo(ChannelState& channel, OutputChange& change) {
    int wave = s.waveforms[channel.tremolo_waveform & 3][channel.tremolo_position];
    // The original tracker's ramp tremolo turns its slope over by the vibrato's half period,
    // not its own: where the two halves differ, the ramp runs the other way.
    if ((channel.tremolo_waveform & 3) == 1 && (channel.vibrato_position >= 128) != (channel.tremolo_position >= 128)) {
      const int magnitude = 64 - (wave < 0 ? -wave : wave);
      wave = channel.tremolo_position < 128 ? magnitude : -magnitude;
    }
    channel.tremolo_heard = static_cast<std::int8_t>(wave * channel.tremolo_depth / 16);
    change.volume += channel.tremolo_heard;
    channel.tremolo_position = static_cast<std::uint8_t>(channel.tremolo_position + 4 * channel.tremolo_speed);
  }

  void run_tremor(ChannelState& channel) {
    // Alternates high digit + 1 ticks heard, low digit + 1 ticks silent, starting heard.
    if (channel.tremor_count == 0) {
      channel.tremor_on = !channel.tremor_on;
      channel.tremor_count = static_cast<std::uint8_t>((channel.tremor_on ? (channel.tremor >> 4) : (channel.tremor & 15)) + 1);
    }
    --channel.tremor_count;
    // A tremor that ends while silent leaves the note silent until its volume is set again.
    channel.tremor_silenced = !channel.tremor_on;
  }

  void run_multi_retrigger(ChannelState& channel) {
    const std::uint8_t interval = channel.retrigger & 15;
    if (interval == 0 || ++channel.retrigger_count < interval) return;
    channel.retrigger_count = 0;
    restart_voice(channel);
    const int v = channel.volume;
    switch (channel.retrigger >> 4) {
      case 0x1: change_volume(channel, v - 1); break;
      case 0x2: change_volume(channel, v - 2); break;
      case 0x3: change_volume(channel, v - 4); break;
      case 0x4: change_volume(channel, v - 8); break;
      case 0x5: change_volume(channel, v - 16); break;
      case 0x6: change_volume(channel, (v >> 1) + (v >> 3) + (v >> 4)); break;  // 11/16, the tracker's "2/3"
      case 0x7: change_volume(channel, v / 2); break;
      case 0x9: change_volume(channel, v + 1); break;
      case 0xA: change_volume(channel, v + 2); break;
      case 0xB: change_volume(channel, v + 4); break;
      case 0xC: change_volume(channel, v + 8); break;
      case 0xD: change_volume(channel, v + 16); break;
      case 0xE: change_volume(channel, v * 3 / 2); break;
      case 0xF: change_volume(channel, v * 2); break;
      default: break;
    }
  }

  void volume_column_tick(ChannelState& channel, OutputChange& change) {
    const std::uint8_t v = channel.entry.volume;
    const std::uint8_t x = v & 15;
    if (s.row_read) return;
    switch (v >> 4) {
      case 0x6: change_volume(channel, channel.volume - x); break;
      case 0x7: change_volume(channel, channel.volume + x); break;
      case 0xB: run_vibrato(channel, change); break;
      case 0xD: channel.panning = clamp_panning(channel.panning - x); break;
      case 0xE: channel.panning = clamp_panning(channel.panning + x); break;
      case 0xF: slide_tone(channel, change); break;
      default: break;
    }
  }

  // A volume-column command with a value of 0 lets the retrigger count: the original tracker
  // tests what the command leaves of the byte (a volume set of 0 leaves nothing, nor do a fine
  // slide, vibrato speed or panning set of 0).
  static bool counts_retrigger_on_row_tick(std::uint8_t v) {
    if (v >= 0x10 && v <= 0x50) return v == 0x10;
    switch (v >> 4) {
      case 0x8: case 0x9: case 0xA: case 0xC: return (v & 15) == 0;
      default: return v == 0;
    }
  }

  // Whether the row's entry sets the channel's volume on its row tick.
  static bool sets_volume(const RowEntry& entry) {
    const std::uint8_t v = entry.volume >> 4;
    return entry.instrument != 0 || (v >= 0x1 && v <= 0x5) || v == 0x8 || v == 0x9;
  }

  void effect_tick(ChannelState& channel, OutputChange& change) {
    const RowEntry& entry = channel.entry;
    const std::uint8_t p = entry.parameter;
    const bool slide_tick = !s.row_read;
    switch (entry.effect) {
      case arpeggio:
        if (p != 0 && slide_tick) {
          // Counted back from the speed through a table of 16 steps, as the original tracker
          // does; past its end the tracker reads the next table, whose first entry means the
          // note itself and all others the second arpeggio note.
          const int back = s.speed - s.tick;
          const int step = back < 16 ? back % 3 : back == 16 ? 0 : 2;
          change.semitones = step == 0 ? 0 : step == 1 ? (p >> 4) : (p & 15);
          change.arpeggio = true;
        }
        break;
      case portamento_up:
        if (slide_tick) channel.pitch = clamp_pitch(std::int64_t{channel.pitch} - 16 * channel.portamento_up);
        break;
      case portamento_down:
        if (slide_tick) channel.pitch = clamp_pitch(std::int64_t{channel.pitch} + 16 * channel.portamento_down);
        break;
      case tone_portamento: if (slide_tick) slide_tone(channel, change); break;
      case vibrato: if (slide_tick) run_vibrato(channel, change); break;
      case tone_portamento_volume_slide:
        if (slide_tick) {
          slide_tone(channel, change);
          slide_volume(channel, channel.volume_slide);
        }
        break;
      case vibrato_volume_slide:
        if (slide_tick) {
          run_vibrato(channel, change);
          slide_volume(channel, channel.volume_slide);
        }
        break;
      case tremolo:
        // The tracker changes the heard volume only when something sets it: on the row tick of a
        // row that sets none, the tremolo's last volume is still heard.
        if (slide_tick) run_tremolo(channel, change);
        else if (!sets_volume(entry)) change.volume += channel.tremolo_heard;
        break;
      case volume_slide: if (slide_tick) slide_volume(channel, channel.volume_slide); break;
      case global_volume_slide:
        if (slide_tick) {
          const std::uint8_t g = channel.global_volume_slide;
          s.global_volume = clamp_volume((g >> 4) ? s.global_volume + (g >> 4) : s.global_volume - (g & 15));
        }
        break;
      case key_off: if (p != 0 && s.tick == p) release_key(channel); break;
      case panning_slide:
        if (slide_tick) {
          const std::uint8_t g = channel.panning_slide;
          channel.panning = clamp_panning((g >> 4) ? channel.panning + (g >> 4) : channel.panning - (g & 15));
        }
        break;
      case multi_retrigger:
        // Counted on every tick. On the row's own tick a volume-column command next to it skips
        // the count, and a note or instrument next to it starts the count again; a key-off,
        // even with an instrument, counts on.
        if (slide_tick) {
          run_multi_retrigger(channel);
        } else if (counts_retrigger_on_row_tick(entry.volume)) {
          if (entry.note != mxm::note_key_off && (entry.note != 0 || entry.instrument != 0)) channel.retrigger_count = 0;
          run_multi_retrigger(channel);
        }
        break;
      case tremor: if (slide_tick) run_tremor(channel); break;
      case retrigger_note:
        // The note is struck again: its envelopes start over with it. E90 strikes it once, on the
        // row's own tick.
        if (p == 0 ? s.row_read : s.tick != 0 && s.tick % p == 0) {
          restart_voice(channel);
          restart_envelopes(channel);
        }
        break;
      case note_cut: if (p != 0 && s.tick == p) change_volume(channel, 0); break;
      case note_delay:
        if (p != 0 && s.tick == p) {
          // A delay without a note plays the channel's last note again.
          RowEntry delayed = channel.delayed;
          if (delayed.note == 0) delayed.note = channel.note;
          apply_note(channel, delayed, true);
          if (delayed.note != 0 && delayed.note != mxm::note_key_off) restart_envelopes(channel);
          // Of the volume column's row part only a volume or panning set comes at the delay: its
          // fine slides and speeds are lost, as the original tracker loses them.
          const std::uint8_t v = delayed.volume;
          if ((v >= 0x10 && v <= 0x5F) || (v >> 4) == 0xC) volume_column_row(channel, v);
        }
        break;
      default: break;
    }
  }

  // --- Envelopes. ---

  static std::uint16_t envelope_value(const std::uint8_t* e, const EnvelopePosition& position) {
    const std::uint8_t last = e[mxm::last_point_at];
    const std::uint8_t* point = e + mxm::points_at + 4 * position.point;
    const int value = load_u16(point + 2);
    if (position.point >= last) return static_cast<std::uint16_t>(value);
    const int distance = load_u16(point);
    if (distance == 0) return static_cast<std::uint16_t>(value);
    const int next = load_u16(point + 6);
    return static_cast<std::uint16_t>(value + (next - value) * position.ticks / distance);
  }

  // A sustain point at the loop's end makes a sustain loop: it loops while the key is held and
  // plays on past it once released.
  static bool looping(const std::uint8_t* e, bool key_held) {
    const std::uint8_t loop_end = e[mxm::loop_end_at];
    return loop_end != mxm::envelope_off && !(e[mxm::sustain_at] == loop_end && !key_held);
  }

  // The way back from the loop's end is taken on the tick that reaches the end, after that tick's
  // row: a key released on that very tick leaves a sustain loop at once.
  static void loop_back(const std::uint8_t* e, EnvelopePosition& position, bool key_held) {
    if (position.point == e[mxm::loop_end_at] && position.ticks == 0 && looping(e, key_held))
      position.point = e[mxm::loop_start_at];
  }

  static void advance_envelope(const std::uint8_t* e, EnvelopePosition& position, bool key_held) {
    const std::uint8_t sustain = e[mxm::sustain_at];
    const bool holding = sustain != mxm::envelope_off && key_held;
    if (holding && position.point == sustain && position.ticks == 0) return;
    // A loop of one point stays on it.
    const std::uint8_t loop_end = e[mxm::loop_end_at];
    if (looping(e, key_held) && e[mxm::loop_start_at] == loop_end && position.point == loop_end) return;
    if (position.point >= e[mxm::last_point_at]) return;
    if (++position.ticks < load_u16(e + mxm::points_at + 4 * position.point)) return;
    ++position.point;
    position.ticks = 0;
  }

  static EnvelopePosition envelope_at(const std::uint8_t* e, std::uint32_t ticks) {
    EnvelopePosition position;
    const std::uint8_t last = e[mxm::last_point_at];
    while (position.point < last) {
      const std::uint32_t distance = load_u16(e + mxm::points_at + 4 * position.point);
      if (ticks < distance) {
        position.ticks = static_cast<std::uint16_t>(ticks);
        break;
      }
      ticks -= distance;
      ++position.point;
    }
    return position;
  }

  void set_envelope_ticks(ChannelState& channel, std::uint8_t ticks) {
    if (channel.sounding_instrument == 0) return;
    const std::uint8_t* instrument = at(instrument_record(channel.sounding_instrument));
    channel.volume_envelope = envelope_at(instrument + mxm::volume_envelope_at, ticks);
    // The original tracker moves the panning envelope too, but only when the volume envelope
    // has a sustain point.
    if (instrument[mxm::volume_envelope_at + mxm::sustain_at] != mxm::envelope_off)
      channel.panning_envelope = envelope_at(instrument + mxm::panning_envelope_at, ticks);
  }

  // --- Output values. ---

  std::int32_t heard_pitch(const ChannelState& channel, const OutputChange& change) const {
    std::int32_t pitch = channel.pitch;
    // Glissando hears the portamento in semitones; an arpeggio adds its notes to the nearest
    // semitone of a slid pitch.
    if (change.glissando || change.arpeggio) pitch = nearest_semitone(linear(), pitch, channel.pitch_offset);
    if (change.semitones) pitch = arpeggio_note(pitch, change.semitones);
    return clamp_pitch(std::int64_t{pitch} + change.pitch);
  }

  // An arpeggio note goes no higher than the end of the tracker's note table; plain notes and
  // slides do.
  std::int32_t arpeggio_note(std::int32_t pitch, std::int32_t semitones) const {
    const std::int32_t raised = raise_pitch(linear(), pitch, 256 * semitones);
    return std::max(raised, highest_arpeggio_pitch(linear()));
  }

  void instrument_output(ChannelState& channel, int volume) {
    const std::uint8_t* instrument = at(instrument_record(channel.sounding_instrument));
    const std::uint32_t scaled = static_cast<std::uint32_t>(volume) * s.master_volume / 64;
    std::uint32_t output = static_cast<std::uint32_t>((std::uint64_t{scaled} * s.global_volume * channel.fade_level) >> 20);
    if (!channel.key_held)
      channel.fade_level =
          static_cast<std::uint16_t>(channel.fade_level > channel.fadeout ? channel.fade_level - channel.fadeout : 0);
    const std::uint8_t* volume_envelope = instrument + mxm::volume_envelope_at;
    loop_back(volume_envelope, channel.volume_envelope, channel.key_held);
    output = output * envelope_value(volume_envelope, channel.volume_envelope) / 64;
    advance_envelope(volume_envelope, channel.volume_envelope, channel.key_held);
    channel.output_volume = static_cast<std::uint8_t>(std::min<std::uint32_t>(output, 128));

    const std::uint8_t* panning_envelope = instrument + mxm::panning_envelope_at;
    loop_back(panning_envelope, channel.panning_envelope, channel.key_held);
    const int q = envelope_value(panning_envelope, channel.panning_envelope);
    advance_envelope(panning_envelope, channel.panning_envelope, channel.key_held);
    const int p = channel.output_panning;
    const int distance = std::min(p, 255 - p);
    channel.output_panning = clamp_panning(p + (q - 32) * distance / 32);

    auto_vibrato(channel, instrument);
  }

  void auto_vibrato(ChannelState& channel, const std::uint8_t* instrument) {
    const int depth = instrument[mxm::vibrato_depth_at];
    if (depth == 0) return;
    // The sweep grows the depth while the key is held, and stops once its whole part passes the
    // instrument's depth. A release before then leaves one step of depth, not what it had reached.
    int amplitude = channel.auto_vibrato_depth;  // depth x 256
    if (channel.auto_vibrato_step != 0) {
      amplitude = channel.auto_vibrato_step;
      if (channel.key_held) {
        amplitude += channel.auto_vibrato_depth;
        if ((amplitude >> 8) > depth) {
          amplitude = depth * 256;
          channel.auto_vibrato_step = 0;
        }
        channel.auto_vibrato_depth = static_cast<std::uint16_t>(amplitude);
      }
    }
    channel.auto_vibrato_position = static_cast<std::uint8_t>(channel.auto_vibrato_position + instrument[mxm::vibrato_rate_at]);
    // Heard upside down from the vibrato effect, as in the original tracker: a sine raises the
    // pitch first.
    const int wave = -s.waveforms[instrument[mxm::vibrato_waveform_at] & 3][channel.auto_vibrato_position];
    channel.output_pitch = clamp_pitch(std::int64_t{channel.output_pitch} + ((wave * amplitude) >> 12));
  }

  void channel_tick(ChannelState& channel) {
    OutputChange change;
    volume_column_tick(channel, change);
    effect_tick(channel, change);
    channel.output_pitch = heard_pitch(channel, change);
    channel.output_panning = channel.panning;
    const int volume = channel.tremor_silenced ? 0 : std::clamp(channel.volume + change.volume, 0, 64);
    if (channel.sounding_instrument != 0) instrument_output(channel, volume);
    else channel.output_volume = 0;
  }
};

}  // namespace

void music_tick(PlayerState& state) {
  Tick tick{state};
  state.row_read = false;
  if (++state.tick >= state.speed) {
    state.tick = 0;
    if (state.pattern_delay > 0) {
      --state.pattern_delay;
    } else {
      tick.read_row();
      state.row_read = true;
    }
  }
  // Channel by channel, as the original tracker parses the row: a global volume command reaches
  // the channels to its left only from the next tick.
  for (std::uint32_t c = 0; c < state.channel_count; ++c) {
    if (state.row_read) tick.apply_row(state.channels[c]);
    tick.channel_tick(state.channels[c]);
  }
  ++state.ticks_played;
}

}  // namespace music
