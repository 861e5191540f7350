// The display's state: the current mode, the frame the renderers draw into, the palettes the fades
// work on. One Display belongs to the demo; every test builds its own.
#pragma once

#include <cstdint>

#include "display/palette.h"
#include "display/video_modes.h"
#include "engine/geometry.h"

namespace display {

struct Display {
  // 1 to 5 (320x200 .. 1280x1024); any value of 1 or less selects 320x200.
  int resolution_choice = 1;
  ScreenGeometry geometry;
  // What publish_geometry last handed to the engine.
  engine::PublishedGeometry published;

  // width x height palette indices, rows from the top, no gap between rows. Usually a block of its
  // own, sometimes the pixels of a loaded picture.
  std::uint8_t* frame_buffer = nullptr;
  // A second frame-sized picture copied under every frame of a background scene.
  std::uint8_t* background_buffer = nullptr;
  // The loaded 512x512 background picture file (colours moved to 240..255), kept so that the
  // background can be rebuilt at another resolution; true from build_background to free_background.
  std::uint8_t* background_picture = nullptr;
  bool background_present = false;
  // The linear window onto the current SVGA frame; nullptr in mode 0x13 or once closed.
  std::uint8_t* video_window = nullptr;
  // The 512x512 pixels that load_texture made the fillers' texture (rows of 512 bytes).
  std::uint8_t* current_texture = nullptr;

  Palette target_palette{};  // what the fades aim at
  Palette work_palette{};    // the fades compute into it and send it to the DAC
  Palette base_colours{};    // entries 0..15: the textures' colours; 0..239: their bands
  std::uint8_t fade_level = 0;  // 0..63
};

}  // namespace display
