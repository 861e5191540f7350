#include "platform/web/page.h"

#include <emscripten.h>

#include "platform/video_canvas.h"

// The page's side of these calls is platform/web/web_glue.js.
extern "C" {
int zephyra_page_present(const std::uint8_t* rgba, int width, int height, int aspect_width, int aspect_height,
                         int pointer_shown);
int zephyra_page_has_canvas();
void zephyra_page_queue_sound(const std::int16_t* interleaved, int frames);
int zephyra_page_next_input(int* fields, char* code, int code_bytes);
}

namespace platform::web {

bool in_page() { return zephyra_page_has_canvas() != 0; }

void Canvas::show(const ScreenSnapshot& snapshot, bool aspect_correction) {
  if (snapshot.width == 0 || !in_page()) return;
  compose_screen(snapshot, pixels_);
  // 0x00RRGGBB to the canvas's bytes R, G, B, A (the words are little-endian).
  for (std::uint32_t& p : pixels_) p = 0xFF000000u | (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
  int aw = 0, ah = 0;
  screen_aspect(snapshot.width, snapshot.height, aspect_correction, aw, ah);
  // The program draws its own pointer when it shows one: the browser's would be a second.
  zephyra_page_present(reinterpret_cast<const std::uint8_t*>(pixels_.data()), snapshot.width, snapshot.height, aw, ah,
                       snapshot.pointer_shown ? 1 : 0);
}

void queue_sound(const std::vector<std::int16_t>& interleaved) {
  if (!interleaved.empty()) zephyra_page_queue_sound(interleaved.data(), static_cast<int>(interleaved.size() / 2));
}

bool next_input(PageInput& input) {
  int fields[4] = {};
  char code[32] = {};
  const int kind = zephyra_page_next_input(fields, code, sizeof code);
  if (kind == 0) return false;
  input.kind = static_cast<PageInput::Kind>(kind);
  input.code = code;
  input.x = fields[0];
  input.y = fields[1];
  input.button = static_cast<std::uint16_t>(fields[2]);
  return true;
}

double clock_ms() { return emscripten_get_now(); }

void end_program(int code) {
  emscripten_force_exit(code);
  __builtin_unreachable();
}

void yield_to_page(int ms) { emscripten_sleep(static_cast<unsigned>(ms < 0 ? 0 : ms)); }

}  // namespace platform::web
