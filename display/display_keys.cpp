#include "display/display_keys.h"

#include "display/backgrounds.h"
#include "display/palette_ops.h"
#include "display/video.h"

namespace display {

void switch_resolution(Display& display, platform::Machine& machine, int n) {
  read_palette(machine, display.target_palette);
  display.resolution_choice = n;
  if (!display.geometry.vga_mode_active) machine.close_video_window();
  set_video_mode(display, machine);
  publish_geometry(display);
  // The frame buffer (and the background above it) are the newest blocks while a 3D scene runs.
  const bool had_background = display.background_present;
  if (had_background) machine.free_last_block();
  machine.free_last_block();
  allocate_frame_buffer(display, machine);
  if (had_background) build_background(display, machine);
  machine.set_last_key(0);
  // The new mode shows the colours of the old one.
  write_palette(machine, display.target_palette);
}

void print_decimal(platform::Machine& machine, std::int32_t value) {
  if (value < 0) machine.dos_print_char('-');
  // The magnitude of -2147483648 only fits unsigned.
  std::uint32_t rest = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  bool started = false;
  for (std::uint32_t power = 1000000000; power >= 1; power /= 10) {
    std::uint8_t digit = 0;
    while (rest >= power) {
      rest -= power;
      ++digit;
    }
    if (digit != 0 || started || power == 1) {
      machine.dos_print_char(static_cast<std::uint8_t>('0' + digit));
      started = true;
    }
  }
}

void show_free_memory(Display&, platform::Machine& machine, ClockPause& clock) {
  const std::uint32_t clock_at_pause = clock.scene_clock();
  clock.suspend();
  std::uint8_t entry7[3];
  machine.dac_read(7, entry7, 1);
  const std::uint8_t white[3] = {63, 63, 63};
  machine.dac_write(7, white, 1);
  machine.bios_set_cursor(0, 0);
  machine.dos_print(" Mem Libre :$");
  const platform::Allocation probe = machine.alloc_block(free_memory_probe, "free memory probe");
  // Meant to be refused; were it granted, every later release by count would free the wrong block.
  if (probe) machine.free_last_block();
  print_decimal(machine, static_cast<std::int32_t>(probe ? free_memory_probe : probe.largest_free));
  machine.set_last_key(0);
  while (machine.last_key() != key_enter) machine.idle_for_input("the free-memory pause waits for Enter");
  machine.dac_write(7, entry7, 1);
  machine.set_last_key(0);
  clock.set_scene_clock(clock_at_pause);
  clock.resume();
}

DisplayKey check_display_keys(Display& display, platform::Machine& machine, ClockPause& clock) {
  const std::uint8_t key = machine.last_key();
  if (key >= key_f1 && key <= key_f5) {
    switch_resolution(display, machine, key - key_f1 + 1);
    return DisplayKey::resolution_changed;
  }
  if (key == key_enter) {
    show_free_memory(display, machine, clock);
    return DisplayKey::paused;
  }
  return DisplayKey::none;
}

}  // namespace display
