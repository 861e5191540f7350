// The picture-page scenes: the two title pages that open the demo, the two credit pages that close
// it, and the interlude page that the pair and trio scenes end with. Each page is a 640x480
// picture faded in from black, held until the scene clock passes its limit, and faded out.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "scenes/scene_state.h"
#include "startup/demo.h"

namespace scenes {

// A page is three phases in the trace: its fade in, its hold and its fade out.
struct PicturePage {
  std::string_view scene;
  int first_phase;
  std::string_view picture;
  std::uint32_t hold_limit;  // held while the clock is at most this
};

// Title pages: the clock starts before the picture is loaded, so loading and the fade in are part
// of the hold.
inline constexpr PicturePage title_page_1{"title_scene", 1, "txt1.scf", 280};
inline constexpr PicturePage title_page_2{"title_scene", 4, "txt2.scf", 420};
inline constexpr PicturePage credits_page_1{"credits_scene", 1, "thanks.scf", 1260};
inline constexpr PicturePage credits_page_2{"credits_scene", 4, "staf.scf", 1260};
// Interludes: the clock starts once the picture is on the screen, and again for the fade out.
inline constexpr PicturePage pair_closing_page{"pair_scene", 5, "gfx1.scf", 630};
inline constexpr PicturePage trio_closing_page{"trio_scene", 9, "gfx2.scf", 1085};

inline constexpr std::string_view title_music = "morceau1.mxm";
inline constexpr std::string_view credits_music = "codasong.mxm";
inline constexpr std::uint32_t vga_clear_bytes = 64000;

// The two title pages, then the state every later scene starts from: music 1 playing, the chosen
// mode set and published, a black frame_buffer of that mode on the screen (its block the newest),
// and key capture on. Escape cannot end it: capture starts only at its very end.
void title_scene(startup::Demo& demo, SceneState& state);

// Music off (again), the closing module on, then the two credit pages. Escape is ignored here.
void credits_scene(startup::Demo& demo, SceneState& state);

// A page that ends the pair or the trio scene, clock-paced, with Escape ending the program at any
// step. page_work runs between the fade in and the hold (the trio scene loads the next scene's
// pictures there); the hold's limit still counts from the clock reset after the picture is shown.
void interlude_page(startup::Demo& demo, const PicturePage& page, const std::function<void()>& page_work = {});

}  // namespace scenes
