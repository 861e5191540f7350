/*
 * Keeps pictures in strictly rising edge order, so take_due can stop at the first later one. It
 * takes no lock: callers on two threads must hold one.
 */
#include "platform/picture_queue.h"

namespace platform {

void PictureQueue::add(std::uint64_t edge, std::shared_ptr<const ScreenSnapshot> screen) {
  ++serial_;
  // An earlier edge than the last one's also replaces it, keeping the later edge.
  if (!pictures_.empty() && pictures_.back().edge >= edge) {
    ++never_shown_;
    pictures_.back() = MadePicture{pictures_.back().edge, serial_, std::move(screen)};
    return;
  }
  pictures_.push_back(MadePicture{edge, serial_, std::move(screen)});
}

std::optional<MadePicture> PictureQueue::take_due(std::uint64_t edge) {
  std::optional<MadePicture> due;
  while (!pictures_.empty() && pictures_.front().edge <= edge) {
    if (due) ++never_shown_;
    due = std::move(pictures_.front());
    pictures_.pop_front();
  }
  return due;
}

}  // namespace platform
