// The start menu: the text screen fades out, the menu picture comes up in mode 0x13, and the user
// picks one of five resolutions by clicking its line. Escape picks 320x200 at once. The scheduler
// is not running yet, so every delay here is a counted busy-wait.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace startup {

inline constexpr const char* menu_picture = "menu3.sci";
inline constexpr std::uint32_t menu_fade_wait = 65535;    // busy-wait iterations per fade step
inline constexpr std::uint32_t menu_blink_wait = 524287;  // per half blink
inline constexpr std::uint8_t menu_first_line_colour = 0xF1;

// Pointer rows of the five lines, inclusive; rows outside them belong to no line.
struct MenuBand {
  int first_row;
  int last_row;
};
inline constexpr std::array<MenuBand, 5> menu_band_table = {{{80, 97}, {98, 117}, {118, 139}, {140, 159}, {160, 180}}};

struct StartMenu {
  int hovered_band = 0;  // 0: none, else 1..5
  bool all_white = false;
  bool menu_chosen = false;
  int resolution_choice = 1;
  std::array<std::uint8_t, 768> dac_copy{};
  std::array<std::uint8_t, 768> working{};
};

// The band (1..5) of a pointer row, 0 for none.
int menu_band_of_row(int row);

// One pass of the menu loop: reads the mouse, repaints the lines when the band changed, takes a
// click on a line.
void poll_menu(platform::Machine& machine, StartMenu& menu);
void menu_fade_out(platform::Machine& machine, StartMenu& menu, const std::array<std::uint8_t, 768>& source);
void menu_fade_in(platform::Machine& machine, StartMenu& menu, const std::array<std::uint8_t, 768>& goal);

// Runs the whole menu; returns the resolution choice, 1 to 5.
int run_start_menu(platform::Machine& machine, StartMenu& menu);

}  // namespace startup
