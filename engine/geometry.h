// The geometry of the current mode as the engine needs it: the fillers' bounds and the
// projection's centre and stretch. The display publishes it; the engine only reads it.
#pragma once

#include <cstdint>

namespace engine {

// The projection is laid out for 320x200 and stretched to the other modes.
struct PublishedGeometry {
  std::uint16_t width = 320, height = 200;
  std::int32_t right_bound = 319 << 16;  // 16.16
  std::int16_t centre_x = 160, centre_y = 100;
  std::uint32_t scale_x = 0x100, scale_y = 0x100;  // 8.8, not applied in mode 0x13
  bool vga_mode_active = true;  // mode 0x13: the projection adds 160, 100 without scaling

  friend bool operator==(const PublishedGeometry&, const PublishedGeometry&) = default;
};

}  // namespace engine
