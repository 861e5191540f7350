/*
 * Checks the arithmetic of the palette code against a fake machine whose DAC is a plain array of
 * 768 components. A table drives the fades and the colour bands: a fade goes from target_palette
 * through work_palette to the DAC, while the bands are built in place in base_colours and do not
 * reach the machine. Further tests cover the transfer of whole palettes in both directions and the
 * fixed gradient. Components run from 0 to 63, so the cases concentrate on clamping at those two
 * ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "display/palette_ops.h"
#include "fake_machine.h"

namespace {

using display::Display;
using test_support::FakeMachine;

enum class Formula { fade_down, brighten, fade_in, fade_from_white, colour_bands };

// Gives the name for failure messages. The return after the switch serves a value that matches no
// enumerator.
const char* name_of(Formula f) {
  switch (f) {
    case Formula::fade_down: return "fade_down";
    case Formula::brighten: return "brighten";
    case Formula::fade_in: return "fade_in";
    case Formula::fade_from_white: return "fade_from_white";
    case Formula::colour_bands: return "build_colour_bands";
  }
  return "?";
}

// One row: every component of the source set to `input`; for a fade, `step` is fade_level and
// the whole DAC must read `expected`; for the bands, `step` is the band, whose 48 components must
// read `expected`.
struct FormulaCase {
  Formula formula;
  int step;
  std::uint8_t input;
  std::uint8_t expected;
};

// With level 20, fade_in gives the smaller of component and level (40 becomes 20, 5 stays 5) and
// fade_from_white the larger (5 becomes 20, 40 stays 40). fade_down subtracts the level and stops
// at 0: 5 - 10 gives 0. brighten adds it and stops at 63: 40 + 30 gives 63. Among the bands, band
// 6 adds 4 (40 becomes 44) and band 14 adds 44 (19 becomes 63).
const FormulaCase formula_cases[] = {
    {Formula::fade_in, 0, 40, 0},
    {Formula::fade_in, 20, 40, 20},
    {Formula::fade_in, 20, 5, 5},
    {Formula::fade_in, 63, 40, 40},
    {Formula::fade_in, 63, 63, 63},
    {Formula::fade_down, 0, 40, 40},
    {Formula::fade_down, 10, 40, 30},
    {Formula::fade_down, 10, 5, 0},
    {Formula::fade_down, 63, 63, 0},
    {Formula::brighten, 0, 40, 40},
    {Formula::brighten, 10, 40, 50},
    {Formula::brighten, 30, 40, 63},
    {Formula::brighten, 63, 0, 63},
    {Formula::fade_from_white, 0, 40, 40},
    {Formula::fade_from_white, 20, 5, 20},
    {Formula::fade_from_white, 20, 40, 40},
    {Formula::fade_from_white, 63, 0, 63},
    {Formula::colour_bands, 0, 63, 37},
    {Formula::colour_bands, 5, 63, 62},
    {Formula::colour_bands, 6, 63, 63},
    {Formula::colour_bands, 14, 63, 63},
    {Formula::colour_bands, 0, 0, 0},
    {Formula::colour_bands, 5, 0, 0},
    {Formula::colour_bands, 6, 0, 4},
    {Formula::colour_bands, 14, 0, 44},
    // Band 0 overwrites the base; any band made after it would start from 14 instead of 40.
    {Formula::colour_bands, 0, 40, 14},
    {Formula::colour_bands, 6, 40, 44},
    {Formula::colour_bands, 14, 19, 63},
};

TEST(PaletteFormulas, FadesAndColourBandsGiveTheirComponentsForEveryLevelAndBand) {
  for (const FormulaCase& c : formula_cases) {
    const std::string row = std::string(name_of(c.formula)) + " step " + std::to_string(c.step) + " input " +
                            std::to_string(c.input);
    FakeMachine machine;
    Display d;
    if (c.formula == Formula::colour_bands) {
      // Three regions are prepared: 48 source bytes with the input, zeros where the other bands
      // will be built, and a marker from byte 720 on that the build must leave alone.
      d.base_colours.fill(0);
      std::fill(d.base_colours.begin(), d.base_colours.begin() + 48, c.input);
      std::fill(d.base_colours.begin() + 720, d.base_colours.end(), 0x5A);
      display::build_colour_bands(d);
      // A band is 16 entries of three components. Band 14 covers bytes 672..719 and so ends right
      // before entry 240.
      const std::size_t band = static_cast<std::size_t>(c.step) * 48;
      for (std::size_t i = band; i < band + 48; ++i) ASSERT_EQ(d.base_colours[i], c.expected) << row << " byte " << i;
      for (std::size_t i = 720; i < 768; ++i) ASSERT_EQ(d.base_colours[i], 0x5A) << row << ": entry 240+ touched";
      continue;
    }
    d.target_palette.fill(c.input);
    d.fade_level = static_cast<std::uint8_t>(c.step);
    // 0x77 is 119, above any valid component, so a component the fade forgot cannot match an
    // expected value.
    machine.dac.fill(0x77);
    switch (c.formula) {
      case Formula::fade_down: display::fade_down(d, machine); break;
      case Formula::brighten: display::brighten(d, machine); break;
      case Formula::fade_in: display::fade_in(d, machine); break;
      case Formula::fade_from_white: display::fade_from_white(d, machine); break;
      // Rows for the bands have left through the continue above; the case is here to keep the
      // switch complete.
      case Formula::colour_bands: break;
    }
    for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(machine.dac[i], c.expected) << row << " component " << i;
    // The work palette must hold the same components that were sent to the DAC.
    EXPECT_EQ(d.work_palette, machine.dac) << row;
    EXPECT_EQ(machine.retraces, 0u) << row << ": a fade step does not wait";
  }
}

TEST(PaletteFormulas, AFadeReadsTheTargetAgainOnEveryCall) {
  FakeMachine machine;
  Display d;
  d.fade_level = 30;
  d.target_palette.fill(50);
  display::fade_in(d, machine);
  EXPECT_EQ(machine.dac[100], 30);
  // With level 30 the first call turned 50 into 30. The lower target of 10 must now win, which
  // fails if the fade keeps an earlier result.
  d.target_palette[100] = 10;
  display::fade_in(d, machine);
  EXPECT_EQ(machine.dac[100], 10);
}

TEST(DacTransfers, ReadAndWritePaletteMoveAll256EntriesFromEntryZero) {
  FakeMachine machine;
  display::Palette written{};
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i % 64);
  display::write_palette(machine, written);
  EXPECT_EQ(machine.dac, written);

  // Component 767 held 767 % 64 = 63. Changing it in the DAC alone shows that the read goes to the
  // machine and reaches the last byte.
  machine.dac[767] = 1;
  display::Palette read{};
  display::read_palette(machine, read);
  EXPECT_EQ(read, machine.dac);
}

TEST(GradientPalette, WritesItsRampsIntoEntries1To255AndLeavesEntry0) {
  struct Entry { int entry; std::uint8_t red, green, blue; };
  // The rows sit at the ends and joints of the ramps. Up to entry 126 blue climbs by one an entry
  // until it stops at 63, and red and green climb half as fast: entry 63 is 31, 31, 62. Entry 128
  // starts again from black towards red, and from 192 green and blue rise together to white at
  // 255.
  const Entry entries[] = {
      {1, 0, 0, 0},       {2, 1, 1, 1},       {3, 1, 1, 2},       {4, 2, 2, 3},      {63, 31, 31, 62},
      {64, 32, 32, 63},   {65, 32, 32, 63},   {66, 33, 33, 63},   {125, 62, 62, 63}, {126, 63, 63, 63},
      {127, 63, 63, 63},  {128, 0, 0, 0},     {129, 1, 0, 0},     {190, 62, 0, 0},   {191, 63, 0, 0},
      {192, 63, 0, 0},    {193, 63, 1, 1},    {254, 63, 62, 62},  {255, 63, 63, 63},
  };
  FakeMachine machine;
  // Three different values, so that a swapped or shifted component of entry 0 would show as well.
  machine.dac[0] = 11, machine.dac[1] = 22, machine.dac[2] = 33;
  display::gradient_palette(machine);
  EXPECT_EQ(machine.dac[0], 11);
  EXPECT_EQ(machine.dac[1], 22);
  EXPECT_EQ(machine.dac[2], 33);
  for (const Entry& e : entries) {
    const std::size_t at = static_cast<std::size_t>(e.entry) * 3;
    EXPECT_EQ(machine.dac[at], e.red) << "entry " << e.entry;
    EXPECT_EQ(machine.dac[at + 1], e.green) << "entry " << e.entry;
    EXPECT_EQ(machine.dac[at + 2], e.blue) << "entry " << e.entry;
  }
}

}  // namespace
