/*
 * Shows the menu picture and polls mouse and keyboard until a resolution is picked. The picture's
 * five text lines are drawn in DAC entries 0xF1 to 0xF5, so hovering and blinking rewrite palette
 * entries and leave the pixels alone. poll_menu keeps its state in StartMenu between passes, and
 * run_start_menu resets that state, loops over it and frees the picture block on both ways out.
 */
#include "startup/start_menu.h"

#include <algorithm>
#include <string>

#include "display/picture_loading.h"

namespace startup {

namespace {

constexpr std::uint8_t escape_make_code = 0x01;
constexpr std::array<std::uint8_t, 3> white = {63, 63, 63};
constexpr std::array<std::uint8_t, 3> highlight = {0, 63, 63};
constexpr std::array<std::uint8_t, 3> blink_red = {63, 0, 0};

void set_entry(platform::Machine& m, std::uint8_t entry, const std::array<std::uint8_t, 3>& rgb) {
  m.dac_write(entry, rgb.data(), 1);
}

// Entries 0xF1..0xF5 in one run: the hovered line (if any) highlighted, the others white.
void paint_lines(platform::Machine& m, int hovered) {
  std::array<std::uint8_t, 15> run{};
  for (int n = 1; n <= 5; ++n) std::copy_n((n == hovered ? highlight : white).begin(), 3, run.begin() + (n - 1) * 3);
  m.dac_write(menu_first_line_colour, run.data(), 5);
}

}  // namespace

int menu_band_of_row(int row) {
  // The bands touch, so row 97 gives 1 and row 98 gives 2, while rows 79 and 181 give 0.
  for (std::size_t i = 0; i < menu_band_table.size(); ++i)
    if (row >= menu_band_table[i].first_row && row <= menu_band_table[i].last_row) return static_cast<int>(i) + 1;
  return 0;
}

void poll_menu(platform::Machine& m, StartMenu& menu) {
  const platform::MouseReading mouse = m.mouse_read();
  const int band = menu_band_of_row(mouse.y);
  if (band == 0) {
    // all_white makes leaving the lines cost one palette write, not one on every pass.
    if (!menu.all_white) {
      paint_lines(m, 0);
      menu.all_white = true;
    }
    menu.hovered_band = 0;
    return;
  }
  // Clearing all_white here is what makes the next move off the lines repaint them white.
  if (band != menu.hovered_band) {
    menu.all_white = false;
    menu.hovered_band = band;
    paint_lines(m, band);
  }
  // Reached only with the pointer on a line, so a press elsewhere chooses nothing.
  if (mouse.buttons & 1) {
    menu.resolution_choice = band;
    menu.menu_chosen = true;
  }
}

void menu_fade_out(platform::Machine& m, StartMenu& menu, const std::array<std::uint8_t, 768>& source) {
  platform::InterruptsOff off(m);
  menu.working = source;
  for (int step = 0; step < 63; ++step) {
    m.dac_write(0, menu.working.data(), 256);
    m.busy_wait(menu_fade_wait);
    // Each component stops at 0, so darker ones go black sooner: a 10 is written as 0 from the
    // eleventh step on.
    for (std::uint8_t& c : menu.working)
      if (c != 0) --c;
  }
}

void menu_fade_in(platform::Machine& m, StartMenu& menu, const std::array<std::uint8_t, 768>& goal) {
  platform::InterruptsOff off(m);
  menu.working.fill(0);
  for (int step = 0; step < 63; ++step) {
    m.dac_write(0, menu.working.data(), 256);
    m.busy_wait(menu_fade_wait);
    // Counting up from 0 by ones meets the goal exactly, so the inequality test suffices; a
    // component with goal 10 gets there on the eleventh write and then stays.
    for (std::size_t i = 0; i < menu.working.size(); ++i)
      if (menu.working[i] != goal[i]) ++menu.working[i];
  }
}

int run_start_menu(platform::Machine& m, StartMenu& menu) {
  menu.hovered_band = 0;
  menu.menu_chosen = false;
  // With all_white false, the first poll outside the lines paints them white.
  menu.all_white = false;

  m.dac_read(0, menu.dac_copy.data(), 256);
  menu_fade_out(m, menu, menu.dac_copy);
  m.bios_set_mode(platform::vga_mode_13);
  // An all-black palette hides the pixel copy below until the fade-in brings the colours up.
  menu.working.fill(0);
  m.dac_write(0, menu.working.data(), 256);
  m.mouse_reset();

  const display::ColorixPicture picture =
      display::load_picture(m, menu_picture, display::menu_picture_width, display::menu_picture_height);
  std::uint8_t* screen = m.vga_memory();
  const std::uint8_t* pixels = picture.pixels();
  // A pixel of value 0 shows as colour 5, whose entry the picture keeps for its background.
  for (int i = 0; i < 320 * 200; ++i) screen[i] = pixels[i] == 0 ? 5 : pixels[i];
  m.mouse_show();

  std::array<std::uint8_t, 768> goal{};
  std::copy_n(picture.palette(), 768, goal.begin());
  // The copy above left no pixel of value 0 on the screen, so blackening entry 0 does not change
  // the picture.
  goal[0] = goal[1] = goal[2] = 0;
  menu_fade_in(m, menu, goal);

  for (;;) {
    poll_menu(m, menu);
    // A click is tested before Escape, so it wins when both come in the same pass.
    if (menu.menu_chosen) break;
    if (m.keyboard_port() == escape_make_code) {
      // Escape takes 320x200 at once; the picture goes back so every later release by count
      // frees the block it means to.
      m.free_last_block();
      return menu.resolution_choice = 1;
    }
    m.idle_for_input("the start menu waits for a click on one of its lines or Escape");
  }
  m.mouse_hide();

  // Choice 1 blinks entry 0xF1 and choice 5 blinks entry 0xF5.
  const auto line = static_cast<std::uint8_t>(0xF0 + menu.resolution_choice);
  for (int blink = 0; blink < 5; ++blink) {
    set_entry(m, line, blink_red);
    m.busy_wait(menu_blink_wait);
    set_entry(m, line, highlight);
    m.busy_wait(menu_blink_wait);
  }
  // Read back from the DAC so that the fade starts with the chosen line still highlighted.
  m.dac_read(0, menu.dac_copy.data(), 256);
  menu_fade_out(m, menu, menu.dac_copy);
  m.free_last_block();
  return menu.resolution_choice;
}

}  // namespace startup
