// Plays a fuzzed module for a few hundred ticks through a card that answers every read: the
// player must never read outside the block of any module it accepted. A corpus of converted
// modules gets the fuzzer past the checks quickly.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "music/music_task.h"
#include "music/player.h"
#include "music/player_tick.h"
#include "music/card_driver.h"
#include "tests/fake_machine.h"

namespace {

// The general test machine with a card whose registers read back as a quiet, idle card.
class QuietCard : public test_support::FakeMachine {
 public:
  QuietCard() : FakeMachine(1u << 16) {
    const std::string_view text = "ULTRASND=220,1,1,5,5";
    environment.assign(text.begin(), text.end());
    environment.push_back(0);
    environment.push_back(0);
  }
  void port_out8(std::uint16_t, std::uint8_t) override {}
  void port_out16(std::uint16_t, std::uint16_t) override {}
  std::uint8_t port_in8(std::uint16_t) override { return 0x01; }
  std::uint16_t port_in16(std::uint16_t) override { return 0; }
};

class NoScheduler : public music::MusicTaskControl {
 public:
  void set_music_task(music::MusicCallback, void*, std::uint32_t) override {}
  void set_music_rate(std::uint32_t) override {}
  void disable_music_task() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> module(data, data + size);
  QuietCard card;
  NoScheduler scheduler;
  static music::PlayerState state;
  if (music::player_load(state, card, scheduler, module.data(), static_cast<std::uint32_t>(module.size()), "fuzz",
                         65536, music::find_card) != 1)
    return 0;
  music::player_start(state, 0);
  for (int tick = 0; tick < 400; ++tick) {
    music::card::update_voices(state);
    music::music_tick(state);
  }
  music::player_stop(state);
  return 0;
}
