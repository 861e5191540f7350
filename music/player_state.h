// All the player's state: one plain struct per player, lent by the program for the whole run.
// The module itself is read in place from its block; the state keeps only offsets into it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {
class Machine;
}

namespace music {

class MusicTaskControl;

// A position in an envelope: the point reached and the ticks spent since it.
struct EnvelopePosition {
  std::uint8_t point = 0;
  std::uint16_t ticks = 0;
};

// The row's cell of one channel, as read from the pattern.
struct RowEntry {
  std::uint8_t note = 0;
  std::uint8_t instrument = 0;
  std::uint8_t volume = 0;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

struct ChannelState {
  // --- What the voice update writes to the card (kept together: read on every tick). ---
  bool playing = false;
  bool restart_pending = false;   // a new note: ramp the voice down before it starts again
  bool new_sample = false;        // write the loop start and end addresses
  bool start_pending = false;     // start the voice at sample start + start_offset
  std::uint32_t start_offset = 0;  // in sample values
  std::uint32_t sample = 0;        // module offset of the MxmSample record, 0 = none
  std::int32_t output_pitch = 0;   // pitch_value heard this tick
  std::uint8_t output_volume = 0;  // 0..128
  std::uint8_t output_panning = 128;  // 0..255

  // --- Note state. ---
  std::uint8_t instrument = 0;   // 1-based, 0 = none yet: the instrument the next note takes
  // The instrument of the last note struck, 0 = none yet: its envelopes, auto-vibrato and key-off
  // rule are heard until another note is struck, whatever instrument numbers come meanwhile.
  std::uint8_t sounding_instrument = 0;
  std::uint16_t fadeout = 0;     // the sounding instrument's, taken when its envelopes restart
  std::uint8_t note = 0;         // 1..96 of the sounding note
  std::int16_t pitch_offset = 0;  // of the current sample, 1/256 semitone
  std::int32_t pitch = 0;        // pitch_value: linear 1/256 semitone below C-4 offset, or Amiga period x4
  std::int32_t target_pitch = 0;  // tone portamento target, kept until a note with a portamento sets another
  // The way the tone portamento moves the pitch_value: 0 not at all, 1 up, 2 down. Set with the
  // target; a slide down that reaches it turns it to 1, as the original tracker does.
  std::uint8_t portamento_direction = 0;
  std::uint8_t volume = 0;       // 0..64
  std::uint8_t panning = 128;    // 0..255
  bool key_held = false;
  std::uint16_t fade_level = 32768;  // 0..32768
  EnvelopePosition volume_envelope;
  EnvelopePosition panning_envelope;
  std::uint8_t auto_vibrato_position = 0;  // 256 to a period
  std::uint16_t auto_vibrato_depth = 0;    // depth x 256 reached by the sweep
  std::uint16_t auto_vibrato_step = 0;     // added to it on each tick the key is held; 0 once full

  // --- The row's entry and what its effect keeps between ticks. ---
  RowEntry entry;
  RowEntry delayed;  // the note of an ED note delay, played at its tick

  // --- Effect memories (parameters reused when an effect gives 0). ---
  std::uint8_t portamento_up = 0;
  std::uint8_t portamento_down = 0;
  std::uint8_t fine_portamento_up = 0;
  std::uint8_t fine_portamento_down = 0;
  std::uint8_t extra_fine_up = 0;
  std::uint8_t extra_fine_down = 0;
  std::uint8_t tone_portamento_speed = 0;  // in effect-parameter units (x 16 pitch_value per tick)
  std::uint8_t vibrato_speed = 0;          // 0..15
  std::uint8_t vibrato_depth = 0;          // 0..15
  std::uint8_t vibrato_position = 0;       // 256 to a period
  std::uint8_t vibrato_waveform = 0;       // bits 0-1 waveform, bit 2 keep the position on new notes
  std::uint8_t tremolo_speed = 0;
  std::uint8_t tremolo_depth = 0;
  std::uint8_t tremolo_position = 0;
  std::uint8_t tremolo_waveform = 0;
  std::int8_t tremolo_heard = 0;           // the tremolo's change of the volume on its last tick
  std::uint8_t volume_slide = 0;           // shared by A, 5 and 6
  std::uint8_t fine_volume_up = 0;
  std::uint8_t fine_volume_down = 0;
  std::uint8_t global_volume_slide = 0;
  std::uint8_t panning_slide = 0;
  std::uint8_t sample_offset = 0;          // x 256 values
  std::uint8_t retrigger = 0;              // R: high digit volume change, low digit interval
  std::uint8_t retrigger_count = 0;
  std::uint8_t tremor = 0;                 // T: high digit on ticks - 1, low digit off ticks - 1
  std::uint8_t tremor_count = 0;
  bool tremor_on = false;
  bool tremor_silenced = false;            // the tremor's silent phase, kept until the volume is set
  bool glissando = false;
  std::uint8_t loop_row = 0;               // E6: row of E60
  std::uint8_t loop_count = 0;             // E6: repeats still to play
};

// The four waveforms of vibrato, tremolo and auto-vibrato, 256 entries each, -64..64.
using Waveforms = std::array<std::array<std::int8_t, 256>, 4>;

struct PlayerState {
  // The card's base port; 0 when no card was found. The only field the program reads.
  std::uint16_t card_port = 0;

  // --- What the player talks to, set by player_load. ---
  platform::Machine* machine = nullptr;
  MusicTaskControl* scheduler = nullptr;

  // --- The module, read in place. ---
  const std::uint8_t* module = nullptr;
  std::uint32_t module_bytes = 0;
  std::uint32_t song_length = 0;
  std::uint32_t restart = 0;
  std::uint32_t channel_count = 0;
  std::uint32_t instrument_count = 0;
  std::uint8_t flags = 0;
  std::int32_t pitch_low = 0;
  std::int32_t pitch_high = 0;
  std::uint32_t voice_count = 14;  // active card voices: the channel count, at least 14
  std::uint8_t master_volume = 64;

  // --- Timing, in interval-timer clocks. ---
  std::uint32_t longest_period = 65536;
  std::uint32_t tick_period = 0;     // 2983615 / tempo
  std::uint32_t remaining = 0;       // clocks left of the current music tick
  std::uint32_t current_period = 0;  // clocks of the call being waited for
  bool tick_running = false;

  // --- Song position. ---
  std::uint32_t current_order = 0;
  std::uint32_t pending_order = 0;
  std::uint32_t pending_row = 0;
  bool jump_pending = false;
  bool order_jump_in_row = false;  // a B of this row chose the order a D of the same row breaks to
  bool position_jump_in_row = false;  // a B or D of this row leaves the pattern
  std::uint32_t row = 0;
  std::uint32_t pattern = 0;       // module offset of the current MxmPattern
  std::uint32_t pattern_rows = 0;
  std::uint32_t row_cursor = 0;    // module offset of the next packed row
  std::uint8_t speed = 6;
  std::uint8_t tick = 0;           // ticks since the row was read, 0..speed-1
  bool row_read = false;           // this tick read a new row
  std::uint8_t pattern_delay = 0;  // rows still to repeat (EE)
  std::uint8_t global_volume = 64;  // 0..64
  std::uint8_t sync_value = 0;     // S and EF; nobody reads it
  std::uint32_t ticks_played = 0;  // music ticks since player_start

  std::array<ChannelState, 32> channels{};
  Waveforms waveforms{};
  std::array<std::uint16_t, 257> volume_table{};  // card volumes for output volume x 2
};

}  // namespace music
