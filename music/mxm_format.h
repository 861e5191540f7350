// The byte layout of an MxmModule: where every field of the header, the instruments, their
// envelopes and sample records, and the packed patterns lives. The reader, the checks and the
// writer all take their offsets from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/integer.h"

namespace music::mxm {

// --- Header: 1872 bytes at offset 0. ---
inline constexpr std::uint32_t header_bytes = 1872;
inline constexpr std::size_t magic_at = 0;               // "MXM" and a zero byte
inline constexpr std::size_t song_length_at = 4;         // u32, 1..256
inline constexpr std::size_t restart_at = 8;             // u32, below the song length
inline constexpr std::size_t channel_count_at = 12;      // u32, 1..32
inline constexpr std::size_t pattern_count_at = 16;      // u32, 0..256
inline constexpr std::size_t instrument_count_at = 20;   // u32, 0..128
inline constexpr std::size_t speed_at = 24;              // u8, ticks per row 1..31
inline constexpr std::size_t tempo_at = 25;              // u8, beats per minute 32..255
inline constexpr std::size_t flags_at = 26;              // u8, the flag_ bits below
inline constexpr std::size_t sample_block_at = 28;       // u32 offset of the sample block
inline constexpr std::size_t sample8_count_at = 32;      // u32 number of 8-bit values
inline constexpr std::size_t sample16_count_at = 36;     // u32 number of 16-bit values after them
inline constexpr std::size_t pitch_low_at = 40;          // s32 lowest pitch_value
inline constexpr std::size_t pitch_high_at = 44;         // s32 highest pitch_value
inline constexpr std::size_t panning_at = 48;            // 32 x u8, 0 left .. 255 right
inline constexpr std::size_t orders_at = 80;             // 256 x u8 pattern numbers
inline constexpr std::size_t instrument_table_at = 336;  // 128 x u32 offsets, instrument n+1 at n
inline constexpr std::size_t pattern_table_at = 848;     // 256 x u32 offsets

inline constexpr std::uint8_t flag_linear_table = 1;
inline constexpr std::uint8_t flag_keep_channel_panning = 2;
inline constexpr std::uint8_t flag_delta_coded = 4;

inline constexpr std::uint32_t max_channels = 32;
inline constexpr std::uint32_t max_instruments = 128;
inline constexpr std::uint32_t max_patterns = 256;
inline constexpr std::uint32_t max_orders = 256;

// --- Instrument: 256 bytes, then its 16-byte sample records. ---
inline constexpr std::uint32_t instrument_bytes = 256;
inline constexpr std::size_t sample_count_at = 0;        // u32
inline constexpr std::size_t note_map_at = 4;            // 96 x u8, 0-based sample per note
inline constexpr std::size_t fadeout_at = 100;           // u16 subtracted per tick after release
inline constexpr std::size_t vibrato_waveform_at = 102;  // u8, 0..3
inline constexpr std::size_t vibrato_sweep_at = 103;     // u8, ticks to full depth
inline constexpr std::size_t vibrato_depth_at = 104;     // u8
inline constexpr std::size_t vibrato_rate_at = 105;      // u8, 256 positions to a period
inline constexpr std::size_t volume_envelope_at = 106;
inline constexpr std::size_t panning_envelope_at = 158;

// --- Envelope: 52 bytes. ---
inline constexpr std::uint32_t envelope_bytes = 52;
inline constexpr std::size_t last_point_at = 0;   // 0..11
inline constexpr std::size_t sustain_at = 1;      // point index or envelope_off
inline constexpr std::size_t loop_start_at = 2;
inline constexpr std::size_t loop_end_at = 3;     // point index or envelope_off
inline constexpr std::size_t points_at = 4;       // 12 x (u16 ticks to the next point, u16 value)
inline constexpr std::uint8_t envelope_off = 255;
inline constexpr std::uint32_t max_envelope_points = 12;
inline constexpr std::uint16_t max_envelope_value = 64;

// --- Sample record: 16 bytes. ---
inline constexpr std::uint32_t sample_bytes = 16;
inline constexpr std::size_t sample_start_at = 0;      // u24 card address
inline constexpr std::size_t sample_loop_at = 3;       // u24 card address
inline constexpr std::size_t sample_end_at = 6;        // u24 card address
inline constexpr std::size_t sample_mode_at = 9;       // u8 voice-control bits
inline constexpr std::size_t sample_volume_at = 10;    // u8, 0..64
inline constexpr std::size_t sample_panning_at = 11;   // u8, 0..255
inline constexpr std::size_t sample_pitch_at = 12;     // s16, 1/256 semitone

inline constexpr std::uint8_t mode_16bit = 0x04;
inline constexpr std::uint8_t mode_loop = 0x08;
inline constexpr std::uint8_t mode_pingpong = 0x10;

// --- Pattern: u32 row count, then the packed rows. ---
inline constexpr std::size_t pattern_rows_at = 4;
inline constexpr std::uint32_t max_rows = 256;
inline constexpr std::uint8_t lead_channel_mask = 0x1F;
inline constexpr std::uint8_t lead_note = 0x20;    // note and instrument bytes follow
inline constexpr std::uint8_t lead_volume = 0x40;  // volume-column byte follows
inline constexpr std::uint8_t lead_effect = 0x80;  // effect and parameter bytes follow

inline constexpr std::uint8_t note_key_off = 97;
inline constexpr std::uint8_t last_note = 96;

// Effect numbers: XM 0..9 and A..Z under their own values, XM Ex as 0x24 + x.
inline constexpr std::uint8_t extended_effect_base = 0x24;
inline constexpr std::uint8_t last_effect = 0x33;

// Card memory is at most 1 MB (20 address bits); the sample block goes there from address 0.
inline constexpr std::uint32_t card_memory_bytes = 1u << 20;

constexpr std::uint32_t load_u24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}
constexpr void store_u24(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The sample block in bytes, and the part of it that reaches the card (whole 16-byte units).
constexpr std::uint64_t sample_block_bytes(std::uint32_t count8, std::uint32_t count16) {
  return static_cast<std::uint64_t>(count8) + 2 * static_cast<std::uint64_t>(count16);
}
constexpr std::uint32_t uploaded_bytes(std::uint64_t block_bytes) {
  return static_cast<std::uint32_t>(block_bytes & ~std::uint64_t{15});
}

// 16-bit samples are addressed as the card does in 16-bit mode: the address counts 16-bit values
// inside one 256 KB bank, whose two top bits are kept as they are.
constexpr std::uint32_t address16_from_byte(std::uint32_t byte) {
  return (byte & 0xC0000) | ((byte >> 1) & 0x1FFFF);
}
constexpr std::uint32_t byte_from_address16(std::uint32_t address) {
  return (address & 0xC0000) | ((address & 0x1FFFF) << 1);
}

// Undoes the delta coding of the sample block in place: running 8-bit sums over the 8-bit values,
// running 16-bit sums over the 16-bit ones.
void delta_decode(std::uint8_t* block, std::uint32_t count8, std::uint32_t count16);
// The inverse, for writers.
void delta_encode(std::uint8_t* block, std::uint32_t count8, std::uint32_t count16);

}  // namespace music::mxm
