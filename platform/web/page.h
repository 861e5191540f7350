// What the program sees of the web page around it: the canvas the screen is shown on, the sound
// output, the keys and pointer the page has collected, and a way to let the page run. Under node
// (the tests) there is no page: the screen and the sound go nowhere and no input comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine_core.h"

namespace platform::web {

// Whether a page with a canvas is there to show the screen.
bool in_page();

// The canvas the screen is shown on, at the monitor's shape as the desktop window does. It keeps
// the last picture's buffer: a 1280x1024 picture is 5 MB, and it is shown many times a second.
class Canvas {
 public:
  void show(const ScreenSnapshot& snapshot, bool aspect_correction);

 private:
  std::vector<std::uint32_t> pixels_;
};

// Queues 16-bit stereo frames at the card's output rate for the page's sound output.
void queue_sound(const std::vector<std::int16_t>& interleaved);

// One input event, as the page saw it: pointer positions are already in the shown mode's pixels.
struct PageInput {
  enum class Kind { key_down = 1, key_up = 2, pointer_move = 3, button_down = 4, button_up = 5 };
  Kind kind = Kind::key_down;
  std::string code;  // KeyboardEvent.code of a key event
  int x = 0, y = 0;
  std::uint16_t button = 0;  // bit 0 left, bit 1 right
};
// Takes the oldest input event the page has collected; false when there is none.
bool next_input(PageInput& input);

// Milliseconds since the page started (the browser's monotonic clock).
double clock_ms();

// Ends the program with its exit code. Once main has slept, its return value no longer reaches
// the page (Asyncify returned from it at the first sleep): the code goes this way instead.
[[noreturn]] void end_program(int code);

// Returns to the browser for about ms milliseconds (0: only to let its events and drawing run).
void yield_to_page(int ms);

}  // namespace platform::web
