/*
 * Letterboxes screens of changing size into one rgb24 buffer whose size is set at construction.
 * When a screen's size differs from the last one fitted, fit centres a rectangle and fills lookup
 * tables of source columns and rows. Later draws of that size reuse the tables and rewrite just
 * the rectangle, so the bars keep the black that fit gave them.
 */
#include "platform/video_canvas.h"

#include <algorithm>

namespace platform {

void screen_aspect(int w, int h, bool correction, int& aw, int& ah) {
  const bool eight_by_five = h * 8 == w * 5, five_by_four = h * 5 == w * 4;
  if (correction && (eight_by_five || five_by_four)) {
    aw = 4;
    ah = 3;
    return;
  }
  aw = w;
  ah = h;
}

ModeSize video_canvas_size(int resolution, bool aspect_correction) {
  // The VESA modes behind start menu lines 2 to 5; 1280x1024 stood at 4:3 like the others.
  static constexpr ModeSize line_sizes[] = {{640, 480}, {640, 480}, {800, 600}, {1024, 768}, {1280, 960}};
  const int line = std::clamp(resolution, 1, 5);
  if (line == 5 && !aspect_correction) return ModeSize{1280, 1024};
  return line_sizes[line - 1];
}

VideoCanvas::VideoCanvas(ModeSize size, bool aspect_correction)
    : size_(size), aspect_correction_(aspect_correction),
      rgb_(static_cast<std::size_t>(size.width) * size.height * 3, 0) {}

void VideoCanvas::fit(int width, int height) {
  source_width_ = width;
  source_height_ = height;
  int aw = 0, ah = 0;
  screen_aspect(width, height, aspect_correction_, aw, ah);
  // The largest aw:ah rectangle inside the canvas.
  fit_width_ = size_.width;
  fit_height_ = size_.height;
  // Cross-multiplying compares the shapes without rounding. An uncorrected 320x200 in 640x480
  // gives 128000 against 153600, so the width stays full, the height becomes 400 and top_ 40.
  if (static_cast<long long>(size_.width) * ah > static_cast<long long>(size_.height) * aw)
    fit_width_ = static_cast<int>(static_cast<long long>(size_.height) * aw / ah);
  else
    fit_height_ = static_cast<int>(static_cast<long long>(size_.width) * ah / aw);
  left_ = (size_.width - fit_width_) / 2;
  top_ = (size_.height - fit_height_) / 2;
  source_x_.resize(static_cast<std::size_t>(fit_width_));
  source_y_.resize(static_cast<std::size_t>(fit_height_));
  // Each output pixel takes the screen pixel under its centre.
  for (int x = 0; x < fit_width_; ++x)
    source_x_[static_cast<std::size_t>(x)] = static_cast<int>((2LL * x + 1) * width / (2LL * fit_width_));
  // With 200 rows shown on 480, y = 2 gives 1000 / 960, row 1, and y = 479 gives 191800 / 960, row
  // 199, still inside the screen.
  for (int y = 0; y < fit_height_; ++y)
    source_y_[static_cast<std::size_t>(y)] = static_cast<int>((2LL * y + 1) * height / (2LL * fit_height_));
  std::fill(rgb_.begin(), rgb_.end(), 0);  // the bars stay black
}

// The result refers to the canvas's own buffer, which the next draw overwrites.
const std::vector<std::uint8_t>& VideoCanvas::draw(const ScreenSnapshot& screen) {
  if (screen.width <= 0 || screen.height <= 0) {
    std::fill(rgb_.begin(), rgb_.end(), 0);
    // No real width equals -1, so the next screen with a picture is fitted afresh.
    source_width_ = -1;
    return rgb_;
  }
  if (screen.width != source_width_ || screen.height != source_height_) fit(screen.width, screen.height);
  compose_screen(screen, composed_);
  for (int y = 0; y < fit_height_; ++y) {
    const std::uint32_t* row = composed_.data() + static_cast<std::size_t>(source_y_[static_cast<std::size_t>(y)]) * screen.width;
    std::uint8_t* out = rgb_.data() + (static_cast<std::size_t>(top_ + y) * size_.width + left_) * 3;
    for (int x = 0; x < fit_width_; ++x) {
      // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is dropped.
      const std::uint32_t p = row[source_x_[static_cast<std::size_t>(x)]];
      *out++ = static_cast<std::uint8_t>(p >> 16);
      *out++ = static_cast<std::uint8_t>(p >> 8);
      *out++ = static_cast<std::uint8_t>(p);
    }
  }
  return rgb_;
}

}  // namespace platform
