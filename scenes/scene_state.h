// What the scenes share beyond the demo's subsystems: the way they reach the music player.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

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

struct SceneState {
  MusicControl music;
  BumpBuffers bump;
};

}  // namespace scenes
