// The display's end of a frame without the display, for the frame benchmarks: the presentation
// copy as the display makes it (in parts, or band by band, for frames drawn in parts), and no
// waiting.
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
  std::size_t width = 0;  // bytes a row
  bool in_parts = false;
  platform::PartRunner* runner = nullptr;
  void present() override {
    if (in_parts)
      platform::copy_in_parts(*runner, screen, frame, bytes);
    else
      std::memcpy(screen, frame, bytes);
  }
  bool presents_in_rows() const override { return true; }
  void present_rows(int first_row, int end_row) override {
    const std::size_t begin = width * static_cast<std::size_t>(first_row);
    std::memcpy(screen + begin, frame + begin, width * static_cast<std::size_t>(end_row - first_row));
  }
  void wait_retrace() override {}
  void check_keys() override {}
};

}  // namespace engine_sets
