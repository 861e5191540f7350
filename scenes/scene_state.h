// What the scenes share beyond the demo's subsystems: the way they reach the music player.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "display/colorix.h"
#include "platform/machine.h"

namespace scenes {

// The scenes' only way to the music. The runner connects it to the player once; tests put a
// recorder behind it. An empty call does nothing (a run without a player plays in silence).
struct MusicControl {
  // Plays a module that load_file has loaded; its block stays allocated while it plays.
  std::function<void(const platform::LoadedFile& module, std::string_view name)> start;
  // Stops the player if a module was started; harmless when nothing plays.
  std::function<void()> stop;
};

// The bump-lit picture's buffers: made at the end of the pair scene, lit by the bump scene, released
// by the trio scene.
struct BumpBuffers {
  std::uint8_t* normals = nullptr;  // two slope words per pixel of the 322x202 picture
  std::uint8_t* screen = nullptr;   // the 320x200 output
};

// The two maps the trio scene loads during its closing page for the skull scene that follows.
struct SkullPictures {
  display::ColorixPicture skull_map;  // skullmap.scf: the skull's texture and colours 0..7
  display::ColorixPicture eye_map;    // eyemap.scf, its pixels moved to colours 8..15: the eyes' texture
};

struct SceneState {
  MusicControl music;
  BumpBuffers bump;
  SkullPictures skull_pictures;
};

}  // namespace scenes
