// The display's end of a frame without the display, for the frame benchmarks: the presentation
// copy, in parts as the display makes it for frames drawn in parts, and no waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/render.h"
#include "platform/part_runner.h"

namespace engine_sets {

struct CopyFrameEnd final : engine::FrameEnd {
  const std::uint8_t* frame = nullptr;
  std::uint8_t* screen = nullptr;
  std::size_t bytes = 0;
  bool in_parts = false;
  platform::PartRunner* runner = nullptr;
  void present() override {
    if (in_parts)
      platform::copy_in_parts(*runner, screen, frame, bytes);
    else
      std::memcpy(screen, frame, bytes);
  }
  void wait_retrace() override {}
  void check_keys() override {}
};

}  // namespace engine_sets
