#include "music/player.h"

#include <algorithm>
#include <string>

#include "music/card_driver.h"
#include "music/mxm_check.h"
#include "music/mxm_format.h"
#include "music/player_tables.h"
#include "music/player_tick.h"
#include "platform/integer.h"
#include "platform/machine.h"

namespace music {
namespace {

using platform::load_u32;

void refuse(platform::Machine& machine, std::string_view module_name, const char* fault) {
  std::string line = "\xFE ";
  line += module_name;
  line += ": music module refused, ";
  line += fault;
  line += "\n\r$";
  machine.dos_print(line);
}

}  // namespace

int player_load(PlayerState& state, platform::Machine& machine, MusicTaskControl& scheduler, std::uint8_t* module,
                std::uint32_t module_bytes, std::string_view module_name, std::uint32_t longest_period,
                std::int32_t card_port_or_find) {
  state = PlayerState{};
  state.machine = &machine;
  state.scheduler = &scheduler;
  state.longest_period = longest_period;
  state.master_volume = 64;
  state.card_port = card_port_or_find == find_card ? card::find_port(machine.environment_block())
                                                   : static_cast<std::uint16_t>(card_port_or_find);

  if (const char* fault = find_module_fault(module, module_bytes)) {
    refuse(machine, module_name, fault);
    return 0;
  }
  state.module = module;
  state.module_bytes = module_bytes;
  state.song_length = load_u32(module + mxm::song_length_at);
  state.restart = load_u32(module + mxm::restart_at);
  state.channel_count = load_u32(module + mxm::channel_count_at);
  state.instrument_count = load_u32(module + mxm::instrument_count_at);
  state.pitch_low = static_cast<std::int32_t>(load_u32(module + mxm::pitch_low_at));
  state.pitch_high = static_cast<std::int32_t>(load_u32(module + mxm::pitch_high_at));
  state.voice_count = std::max<std::uint32_t>(state.channel_count, 14);

  const std::uint32_t count8 = load_u32(module + mxm::sample8_count_at);
  const std::uint32_t count16 = load_u32(module + mxm::sample16_count_at);
  std::uint8_t* block = module + load_u32(module + mxm::sample_block_at);
  // Decoding clears the flag in the module itself, so loading the same image again does not
  // decode the values a second time.
  if (module[mxm::flags_at] & mxm::flag_delta_coded) {
    mxm::delta_decode(block, count8, count16);
    module[mxm::flags_at] = static_cast<std::uint8_t>(module[mxm::flags_at] & ~mxm::flag_delta_coded);
  }
  state.flags = module[mxm::flags_at];
  if (state.card_port != 0)
    card::upload(machine, state.card_port, block, static_cast<std::uint32_t>(mxm::sample_block_bytes(count8, count16)));

  build_waveforms(state.waveforms);
  build_volume_table(state.volume_table);
  return 1;
}

void player_start(PlayerState& state, std::uint32_t order) {
  if (state.module == nullptr) return;
  if (order >= state.song_length) order = 0;
  state.current_order = order;
  state.pending_order = order;
  state.pending_row = 0;
  state.jump_pending = true;
  state.row = 0;
  if (state.card_port != 0) {
    card::reset(*state.machine, state.card_port, state.voice_count);
    state.machine->port_out8(static_cast<std::uint16_t>(state.card_port + card::mix_control), 9);
  }
  for (std::uint32_t c = 0; c < 32; ++c) {
    state.channels[c] = ChannelState{};
    state.channels[c].panning = state.module[mxm::panning_at + c];
    state.channels[c].output_panning = state.channels[c].panning;
  }
  state.global_volume = 64;
  state.pattern_delay = 0;
  state.speed = state.module[mxm::speed_at];
  state.tick = static_cast<std::uint8_t>(state.speed - 1);
  state.tick_period = tick_period_numerator / state.module[mxm::tempo_at];
  state.ticks_played = 0;
  state.tick_running = false;

  state.remaining = 0;
  state.current_period = state.longest_period;
  // Until the first call the task waits one longest period, counted in whole calls a second.
  state.scheduler->set_music_task(&player_timer, &state, timer_clock_hz / state.longest_period * 100);
}

void player_stop(PlayerState& state) {
  if (state.scheduler != nullptr) state.scheduler->disable_music_task();
  if (state.card_port != 0 && state.machine != nullptr) card::reset(*state.machine, state.card_port, 14);
}

std::uint32_t calls_per_tick(const PlayerState& state) {
  return std::max<std::uint32_t>(1, (state.tick_period + state.longest_period - 1) / state.longest_period);
}

std::uint32_t music_rate(const PlayerState& state) {
  const std::uint32_t calls = calls_per_tick(state);
  if (calls == 1) return timer_clock_hz / std::max<std::uint32_t>(state.tick_period, 1) * 100;
  // A tick split over several calls asks for them to the hundredth: whole calls a second would
  // make a 46619-clock call 2% too long.
  return static_cast<std::uint32_t>(std::uint64_t{timer_clock_hz} * 100 * calls / state.tick_period);
}

void player_timer(void* context) {
  PlayerState& state = *static_cast<PlayerState*>(context);
  bool tick_due = false;
  if (state.remaining > state.current_period) {
    state.remaining -= state.current_period;
  } else {
    state.remaining = state.tick_period;
    tick_due = true;
  }
  // A tick longer than the longest period is split into calls of equal length. Calls of unequal
  // length (the longest period, then the rest) would ask for two rates, and the scheduler's one
  // accumulator would carry what a short call overshot into the long one: at tempo 45 the rest
  // is 766 clocks, far under one interrupt, and the music would run several times too fast.
  const std::uint32_t calls = calls_per_tick(state);
  state.current_period = (state.tick_period + calls - 1) / calls;
  state.scheduler->set_music_rate(music_rate(state));

  if (!tick_due || state.tick_running) return;
  state.tick_running = true;
  if (state.card_port != 0) card::update_voices(state);
  music_tick(state);
  state.tick_running = false;
}

}  // namespace music
