// The picture of a video: one size for the whole run, whatever modes the demo switches between,
// with each screen scaled into it at the shape it had on a monitor of the time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine_core.h"

namespace platform {

// How wide a w x h picture stands on a screen, as aw:ah. Every mode filled a 4:3 monitor: so
// 320x200 and the 640x400 text screen (8:5) and 1280x1024 (5:4) get 4:3, and the other modes are
// 4:3 already. With correction off, pixels are square.
void screen_aspect(int w, int h, bool correction, int& aw, int& ah);

// The video's size for a run: the mode that --resolution picks, or 640x480 (where 320x200 and the
// text screen fit exactly at 4:3) when it picks 320x200 or nothing; 1280x1024 becomes 1280x960,
// its shape on the monitor, unless correction is off.
ModeSize video_canvas_size(int resolution, bool aspect_correction);

// Scales what a snapshot shows into a canvas of rgb24 pixels: nearest neighbour, centred, with
// black bars where the shapes differ. The tables are kept for the next screen of the same size.
class VideoCanvas {
 public:
  VideoCanvas(ModeSize size, bool aspect_correction);

  const std::vector<std::uint8_t>& draw(const ScreenSnapshot& screen);
  ModeSize size() const { return size_; }
  std::size_t frame_bytes() const { return rgb_.size(); }

 private:
  void fit(int width, int height);

  ModeSize size_;
  bool aspect_correction_;
  int source_width_ = -1, source_height_ = -1;
  int left_ = 0, top_ = 0, fit_width_ = 0, fit_height_ = 0;
  std::vector<int> source_x_;  // for each column of the fitted picture, the screen's column
  std::vector<int> source_y_;  // for each row, the screen's row
  std::vector<std::uint32_t> composed_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace platform
