// Moving palettes to and from the DAC, the four fade formulas every scene transition uses, the
// colour bands shaded surfaces index, and the fixed gradients of one scene.
#pragma once

#include "display/display.h"
#include "display/palette.h"
#include "platform/machine.h"

namespace display {

// All 256 entries, from entry 0.
void read_palette(platform::Machine& machine, Palette& destination);
void write_palette(platform::Machine& machine, const Palette& source);

// Each fade recomputes the whole of work_palette from target_palette and fade_level (L) and sends
// it to the DAC. None of them waits: a scene calls one per frame, between retraces.
void fade_down(Display& display, platform::Machine& machine);        // t - L, at least 0: to black
void brighten(Display& display, platform::Machine& machine);         // t + L, at most 63: to white
void fade_in(Display& display, platform::Machine& machine);          // min(L, t): from black
void fade_from_white(Display& display, platform::Machine& machine);  // max(L, t): 63 down to 0 comes from white

// From base colours 0..15 makes 15 bands of 16 in entries 0..239 of base_colours: band k is the
// base plus 5k - 26 in every component, limited to 0..63. Entries 240..255 are left alone.
void build_colour_bands(Display& display);

// Writes DAC entries 1..255 with a blue-to-black ramp (1..127), a red ramp (128..191) and a
// red-to-white ramp (192..255); entry 0 keeps its colour.
void gradient_palette(platform::Machine& machine);

}  // namespace display
