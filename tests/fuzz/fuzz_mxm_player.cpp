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
#include "platform/machine.h"

namespace {

// Only what the player touches; the card's registers read back as a quiet, idle card.
class QuietCard : public platform::Machine {
 public:
  std::vector<std::uint8_t> environment = [] {
    const std::string_view text = "ULTRASND=220,1,1,5,5";
    std::vector<std::uint8_t> e(text.begin(), text.end());
    e.push_back(0);
    e.push_back(0);
    return e;
  }();
  void port_out8(std::uint16_t, std::uint8_t) override {}
  void port_out16(std::uint16_t, std::uint16_t) override {}
  std::uint8_t port_in8(std::uint16_t) override { return 0x01; }
  std::uint16_t port_in16(std::uint16_t) override { return 0; }
  void disable_interrupts() override {}
  void enable_interrupts() override {}
  void dos_print(std::string_view) override {}
  const std::vector<std::uint8_t>& environment_block() override { return environment; }
  void dos_print_char(std::uint8_t) override {}
  [[noreturn]] void dos_exit(int) override { __builtin_trap(); }
  [[noreturn]] void fatal_error(std::string_view) override { __builtin_trap(); }
  platform::Allocation alloc_block(std::uint32_t, std::string_view) override { return {}; }
  std::uint8_t* alloc_required(std::uint32_t, std::string_view) override { __builtin_trap(); }
  void free_last_block() override {}
  platform::LoadedFile load_file(std::string_view) override { __builtin_trap(); }
  platform::IrqHandler get_irq_handler(int) override { return {}; }
  void set_irq_handler(int, platform::IrqHandler) override {}
  void program_timer(std::uint8_t, std::uint16_t) override {}
  void end_of_interrupt() override {}
  void enable_key_capture() override {}
  std::uint8_t last_key() const override { return 0; }
  void set_last_key(std::uint8_t) override {}
  std::uint8_t keyboard_port() override { return 0; }
  std::uint16_t bios_read_key() override { return 0; }
  bool keyboard_can_answer() override { return false; }
  void bios_set_mode(std::uint8_t) override {}
  void bios_set_cursor(std::uint8_t, std::uint8_t) override {}
  bool vesa_set_mode(std::uint16_t) override { return false; }
  void vesa_set_bank(std::uint16_t) override {}
  std::uint8_t* open_video_window() override { return nullptr; }
  void close_video_window() override {}
  std::uint8_t* vga_memory() override { return nullptr; }
  std::uint8_t input_status() override { return 0; }
  void wait_retrace_start() override {}
  void dac_write(std::uint8_t, const std::uint8_t*, std::size_t) override {}
  void dac_read(std::uint8_t, std::uint8_t*, std::size_t) override {}
  std::uint16_t mouse_reset() override { return 0; }
  void mouse_show() override {}
  void mouse_hide() override {}
  platform::MouseReading mouse_read() override { return {}; }
  std::uint16_t bios_equipment_word() override { return 0; }
  void coprocessor_reset() override {}
  std::uint16_t setup_memory_kb() override { return 0; }
  std::uint32_t probe_flags(std::uint32_t) override { return 0; }
  void idle() override {}
  void busy_wait(std::uint32_t) override {}
  void trace(std::string_view) override {}
  platform::MachineTime now() const override { return 0; }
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
