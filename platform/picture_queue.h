// The pictures the demo has finished, each for the retrace that first shows it, on their way from
// the demo's thread to the one that shows them. A picture is due from its retrace on; the newest
// due picture is the one to show, and a picture made for a later retrace waits for it, so that a
// display at the demo's own 70 Hz shows every picture once, in its own refresh.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/machine_core.h"

namespace platform {

struct MadePicture {
  std::uint64_t edge = 0;    // the retrace that first shows it
  std::uint64_t serial = 0;  // 1, 2, ... in the order the demo made them
  std::shared_ptr<const ScreenSnapshot> screen;
};

class PictureQueue {
 public:
  // A new picture; one for the same retrace as the last replaces it, since a screen shows one
  // picture a refresh.
  void add(std::uint64_t edge, std::shared_ptr<const ScreenSnapshot> screen);
  // The newest picture due at retrace `edge`, taken out with the older ones before it; none when
  // no picture has come due since the last one taken.
  std::optional<MadePicture> take_due(std::uint64_t edge);
  // Pictures that were replaced or passed over before anyone took them.
  std::uint64_t never_shown() const { return never_shown_; }
  std::uint64_t made() const { return serial_; }
  std::size_t waiting() const { return pictures_.size(); }

 private:
  std::deque<MadePicture> pictures_;
  std::uint64_t serial_ = 0;
  std::uint64_t never_shown_ = 0;
};

}  // namespace platform
