// gfx1b.scx: the height picture of the 2D bump scene. Its values are heights (0..255); the
// scene lights their slopes with moving lights. The group's name stands out as a rounded relief,
// inside an embossed frame, over a fine brushed texture. The scene shows the picture turned by
// half a turn, so it is painted upright and stored turned. Its palette (unused by the scene) is
// a grey ramp, so that viewers of the file see the heights.
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"

namespace forge::pictures {

namespace {

constexpr int width = 322, height = 202;

// Q16 rise of a rounded bevel at `depth` (1/256 pixel) inside an edge, flat after `reach`.
std::int32_t rounded(std::int32_t depth, std::int32_t reach) {
  if (depth <= 0) return 0;
  const std::int32_t t = one - linearstep(0, reach, depth);
  return one - mul_q16(t, t);
}

std::vector<std::int32_t> upright_heights() {
  TextLayout layout;
  layout.cap_height = 46 * 256;
  layout.tracking = 6 * 256;
  std::vector<Segment> strokes = lay_out_centred("COLD", 161 * 256, 92 * 256, layout);
  const std::vector<Segment> second = lay_out_centred("HARBOR", 161 * 256, 154 * 256, layout);
  strokes.insert(strokes.end(), second.begin(), second.end());
  const DistanceField letters(strokes, width, height, 8);

  // The frame: a rounded rectangle traced as four strokes, and a wave under the name.
  std::vector<Segment> frame{pixel_segment(14, 14, 307, 14), pixel_segment(307, 14, 307, 187),
                             pixel_segment(307, 187, 14, 187), pixel_segment(14, 187, 14, 14)};
  for (int x = 40; x < 282; x += 4) {
    const std::int64_t y0 = 172 * 256 + sin_q16(static_cast<std::uint32_t>(x * 1024)) * 4 / 256;
    const std::int64_t y1 = 172 * 256 + sin_q16(static_cast<std::uint32_t>((x + 4) * 1024)) * 4 / 256;
    frame.push_back({x * 256, y0, (x + 4) * 256, y1});
  }
  const DistanceField rim(frame, width, height, 8);

  std::vector<std::int32_t> h(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Brushed metal: streaks along x, and a slow swell across the plate.
      const std::int32_t brush = fbm(x * 700, y * 9000, 3, 17) - one / 2;
      const std::int32_t swell = fbm(x * 300, y * 300, 2, 18) - one / 2;
      std::int32_t v = 64 + (brush * 10 >> 16) + (swell * 24 >> 16);
      v += mul_q16(rounded(5 * 256 - letters.at(x, y), 5 * 256), 100);
      // The frame and the wave stay low and gently sloped: a slope moves a pixel's lookup into
      // the light by its own size, and steep long edges far from a light lit up as streaks
      // detached from the light's disc.
      v += mul_q16(rounded(5 * 256 - rim.at(x, y), 5 * 256), 16);
      // A rivet in each corner inside the frame.
      for (const int cx : {26, 295})
        for (const int cy : {26, 175}) v += mul_q16(rounded(4 * 256 - length((x - cx) * 256, (y - cy) * 256), 4 * 256), 36);
      h[static_cast<std::size_t>(y) * width + x] = clamp(v, 0, 255);
    }
  return h;
}

}  // namespace

Picture make_logo_relief() {
  const std::vector<std::int32_t> upright = upright_heights();
  Picture p{"gfx1b.scx", width, height, std::vector<std::uint8_t>(768), std::vector<std::uint8_t>(upright.size())};
  for (int i = 0; i < 256; ++i) p.palette[i * 3] = p.palette[i * 3 + 1] = p.palette[i * 3 + 2] = static_cast<std::uint8_t>(i / 4);
  // Turned by half a turn: the last pixel of the upright picture is stored first.
  for (std::size_t i = 0; i < upright.size(); ++i) p.pixels[upright.size() - 1 - i] = static_cast<std::uint8_t>(upright[i]);
  return p;
}

}  // namespace forge::pictures
