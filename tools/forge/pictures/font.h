// Our own stroke font. Each glyph is a few pen strokes (lines and elliptical arcs) on a grid
// whose capitals are 12 units tall; text is laid out as line segments in pixel space, and the
// distance field of those segments gives every size, weight, outline and glow from one drawing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace forge::pictures {

// A pen stroke's centre line; coordinates in 1/256 pixel.
struct Segment {
  std::int64_t ax = 0, ay = 0, bx = 0, by = 0;
};

struct TextLayout {
  std::int32_t cap_height = 12 << 8;  // 1/256 pixel
  std::int32_t tracking = 0;          // extra space between letters, 1/256 pixel
  std::int32_t slant = 0;             // Q16 of x per y: 0.2 leans the tops to the right
};

// Width of the laid-out text in 1/256 pixel, from the first pen line to the last.
std::int64_t text_width(std::string_view text, const TextLayout& layout);

// Segments of the text with its left edge at x and its baseline at y (1/256 pixel). A character
// without a glyph throws std::invalid_argument.
std::vector<Segment> lay_out_text(std::string_view text, std::int64_t x, std::int64_t y, const TextLayout& layout);

// The same text centred on x.
std::vector<Segment> lay_out_centred(std::string_view text, std::int64_t centre_x, std::int64_t y,
                                     const TextLayout& layout);


}  // namespace forge::pictures
