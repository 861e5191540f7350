// gfx1.scf: a cold harbour at night. Cranes and a moored ship stand black against a moonlit
// sky; the moon lays a broken path of light across the water.
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"
#include "tools/forge/pictures/shapes.h"
#include "tools/forge/pictures/text_paint.h"
#include "tools/forge/pictures/water.h"

namespace forge::pictures {

namespace {

constexpr int width = 640, height = 480, horizon = 330;
constexpr int moon_x = 462, moon_y = 104, moon_r = 30;

void paint_sky(Canvas& canvas) {
  const Ramp sky{rgb8(2, 4, 16), rgb8(8, 16, 44), rgb8(20, 40, 78), rgb8(44, 70, 104)};
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < width; ++x) {
      const std::int32_t from_moon = length(x - moon_x, y - moon_y);
      canvas.at(x, y) = add(sky.at(y * one / horizon), rgb8(120, 150, 190), mul_q16(glow(from_moon - moon_r, 220), 26000));
    }
  // Stars first, so that the clouds pass in front of them.
  scatter_stars(canvas, 0, horizon - 30, 15, 13, 55000);
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < width; ++x) {
      // Clouds drifting across in long bands, dark in their bodies and silvered at their edges,
      // most of all near the moon.
      const std::int32_t from_moon = length(x - moon_x, y - moon_y);
      const std::int32_t cloud = warped_fbm(x * 150, y * 640, 5, 80000, 3);
      const std::int32_t body = smoothstep(27000, 40000, cloud);
      const std::int32_t lining = mul_q16(smoothstep(24000, 31000, cloud), one - smoothstep(31000, 40000, cloud));
      const std::int32_t moonlight = glow(from_moon - moon_r, 300);
      Rgb c = mix(canvas.at(x, y), rgb8(10, 16, 34), mul_q16(body, 44000));
      canvas.at(x, y) = add(c, rgb8(150, 170, 205), mul_q16(lining, 8000 + mul_q16(moonlight, 40000)));
    }
  // The moon: a pale disc with darker seas, and a faint shadowed limb.
  for (int y = moon_y - moon_r - 2; y <= moon_y + moon_r + 2; ++y)
    for (int x = moon_x - moon_r - 2; x <= moon_x + moon_r + 2; ++x) {
      const std::int32_t cover = disc_coverage(x, y, moon_x * 256, moon_y * 256, moon_r * 256);
      if (cover == 0) continue;
      const std::int32_t seas = smoothstep(30000, 48000, fbm(x * 3000, y * 3000, 3, 17));
      const std::int32_t limb = linearstep(0, moon_r, length(x - moon_x + 8, y - moon_y + 8));
      Rgb c = mix(rgb8(250, 250, 240), rgb8(180, 190, 200), seas);
      c = scale(c, one - mul_q16(limb, 16000));
      canvas.blend(x, y, c, cover);
    }
}

void paint_far_shore(Canvas& canvas) {
  std::vector<Point> hills{{0, horizon + 1}};
  for (int x = 0; x <= width; x += 8) {
    const std::int32_t n = fbm(x * 400, 0, 3, 51);
    hills.push_back({x, horizon - 4 - (n * 14 >> 16)});
  }
  hills.push_back({width, horizon + 1});
  fill_polygon(canvas, hills, rgb8(8, 14, 30));
  for (int i = 0; i < 60; ++i) {
    const std::uint32_t h = hash3(i, 2, 53);
    const int x = static_cast<int>(h % width), y = horizon - 2 - static_cast<int>((h >> 12) % 5);
    canvas.at(x, y) = add(canvas.at(x, y), rgb8(255, 200, 120), 30000 + static_cast<std::int32_t>((h >> 20) & 0x7FFF));
  }
}

// A harbour crane: a lattice tower on legs, a machinery house, a long jib with its stays and a
// hanging hook. `dir` chooses which way the jib points.
void add_crane(std::vector<Segment>& s, std::vector<std::vector<Point>>& solids, int base, int ground, int tall,
               int reach, int dir) {
  auto line = [&](int x0, int y0, int x1, int y1) { s.push_back(pixel_segment(x0, y0, x1, y1)); };
  const int top = ground - tall;
  // Portal legs and the lattice of the tower.
  line(base - 22, ground, base - 8, top + 40);
  line(base + 22, ground, base + 8, top + 40);
  line(base - 22, ground, base + 22, ground - 40);
  line(base + 22, ground, base - 22, ground - 40);
  line(base - 18, ground - 40, base + 18, ground - 40);
  for (int y = top + 40; y < ground - 40; y += 26) {
    const int w0 = 8 + (y - top - 40) * 12 / (tall - 40), w1 = 8 + (y + 26 - top - 40) * 12 / (tall - 40);
    line(base - w0, y, base + w1, y + 26);
    line(base + w0, y, base - w1, y + 26);
  }
  // Jib, counter-jib and the stays from the apex.
  // The jib is a truss: two chords that meet at the tip, braced by a zigzag.
  line(base - 40 * dir, top + 8, base + reach * dir, top + 12);
  line(base - 40 * dir, top + 22, base + reach * dir, top + 16);
  for (int x = -40; x < reach - 12; x += 12) {
    const int y_low = top + 22 - (x + 40) * 6 / (reach + 40), y_high = top + 8 + (x + 52) * 4 / (reach + 40);
    line(base + x * dir, y_low, base + (x + 12) * dir, y_high);
    line(base + (x + 12) * dir, y_high, base + (x + 12) * dir, y_low - 1);
  }
  line(base, top - 34, base + reach * dir, top + 12);
  line(base, top - 34, base + reach * 55 / 100 * dir, top + 12);
  line(base, top - 34, base - 40 * dir, top + 12);
  line(base, top - 34, base, top + 12);
  // Hook and cable.
  const int hook = base + reach * 80 / 100 * dir;
  line(hook, top + 16, hook, top + 110);
  solids.push_back({{hook - 4, top + 110}, {hook + 4, top + 110}, {hook + 2, top + 118}, {hook - 2, top + 118}});
  // Machinery house and counterweight.
  solids.push_back({{base - 14, top + 10}, {base + 14, top + 10}, {base + 14, top + 40}, {base - 14, top + 40}});
  solids.push_back({{base - 40 * dir, top + 14}, {base - 28 * dir, top + 14}, {base - 28 * dir, top + 34}, {base - 40 * dir, top + 34}});
}

void paint_silhouettes(Canvas& canvas) {
  const Rgb black = rgb8(1, 2, 6);
  std::vector<Segment> lattice;
  std::vector<std::vector<Point>> solids;
  add_crane(lattice, solids, 120, horizon + 20, 250, 190, 1);
  add_crane(lattice, solids, 300, horizon + 10, 190, 140, 1);
  // A moored freighter: a hull whose sheer rises to the bow on the left, containers stacked on
  // deck, the bridge house aft with its funnel, and a derrick mast forward.
  solids.push_back({{376, horizon - 22}, {392, horizon - 14}, {600, horizon - 12}, {612, horizon - 20},
                    {606, horizon + 10}, {396, horizon + 10}});
  for (int i = 0; i < 7; ++i) {
    const int x0 = 414 + i * 17, stack = 1 + static_cast<int>(hash3(i, 3, 57) % 3);
    solids.push_back({{x0, horizon - 14 - stack * 9}, {x0 + 15, horizon - 14 - stack * 9}, {x0 + 15, horizon - 13}, {x0, horizon - 13}});
  }
  solids.push_back({{540, horizon - 48}, {588, horizon - 48}, {592, horizon - 13}, {536, horizon - 13}});
  solids.push_back({{548, horizon - 58}, {584, horizon - 58}, {584, horizon - 48}, {548, horizon - 48}});
  solids.push_back({{560, horizon - 80}, {574, horizon - 80}, {576, horizon - 58}, {558, horizon - 58}});
  auto line = [&](int x0, int y0, int x1, int y1) { lattice.push_back(pixel_segment(x0, y0, x1, y1)); };
  line(400, horizon - 16, 400, horizon - 96);
  line(400, horizon - 96, 380, horizon - 20);
  line(400, horizon - 96, 548, horizon - 58);
  line(400, horizon - 80, 440, horizon - 40);
  line(440, horizon - 40, 440, horizon - 30);
  for (const auto& p : solids) fill_polygon(canvas, p, black);
  const DistanceField field(lattice, width, height, 2);
  paint_solid(canvas, field, 190, black);
}

// Lamps: small warm points with a soft halo.
void paint_lamps(Canvas& canvas, const std::vector<Point>& lamps) {
  for (const Point& l : lamps)
    for (int y = l.y - 12; y <= l.y + 12; ++y)
      for (int x = l.x - 12; x <= l.x + 12; ++x) {
        if (x < 0 || x >= width || y < 0 || y >= height) continue;
        const std::int32_t g = glow(length((x - l.x) * 256, (y - l.y) * 256) - 256, 12 * 256);
        canvas.at(x, y) = add(canvas.at(x, y), rgb8(255, 170, 90), mul_q16(g, mul_q16(g, 60000)));
      }
}

// Lit windows on the ship's bridge and a row of portholes along the hull.
void paint_windows(Canvas& canvas) {
  const Rgb warm = rgb8(255, 200, 120);
  for (int i = 0; i < 6; ++i)
    if (hash3(i, 4, 59) % 3 != 0)
      for (int x = 551 + i * 6; x < 555 + i * 6; ++x) canvas.at(x, horizon - 54) = mix(canvas.at(x, horizon - 54), warm, 50000);
  for (int x = 544; x < 586; x += 7)
    if (hash3(x, 5, 59) % 2 == 0) canvas.at(x, horizon - 36) = canvas.at(x + 1, horizon - 36) = mix(warm, rgb8(0, 0, 0), 12000);
  for (int x = 420; x < 596; x += 13) canvas.at(x, horizon - 4) = mix(canvas.at(x, horizon - 4), warm, 30000);
}

// The quay in front, from the left edge to past the second crane, its edge catching the moon.
void paint_quay(Canvas& canvas) {
  fill_polygon(canvas, {{0, horizon + 8}, {362, horizon + 8}, {362, horizon + 30}, {0, horizon + 30}}, rgb8(2, 3, 8));
  for (int x = 0; x < 362; ++x) canvas.at(x, horizon + 8) = add(canvas.at(x, horizon + 8), rgb8(90, 110, 140), 26000);
  // Piles under the deck, standing in the water.
  for (int x = 6; x < 362; x += 22)
    fill_polygon(canvas, {{x, horizon + 30}, {x + 5, horizon + 30}, {x + 5, horizon + 44}, {x, horizon + 44}}, rgb8(1, 2, 6));
  fill_polygon(canvas, {{0, horizon + 26}, {362, horizon + 26}, {362, horizon + 31}, {0, horizon + 31}}, rgb8(1, 2, 5));
}

// The moon's path: glints on the wave crests under the moon, wider and sparser towards the viewer.
void paint_moon_path(Canvas& canvas) {
  for (int y = horizon + 1; y < height; ++y) {
    const int below = y - horizon;
    const int spread = 10 + below * 2 / 3;
    for (int x = moon_x - spread * 2; x <= moon_x + spread * 2; ++x) {
      if (x < 0 || x >= width) continue;
      const std::int32_t across = glow(length((x - moon_x) * 256, 0), spread * 2 * 256);
      const std::int32_t crest = fbm(x * (2600 * 20 / (below + 20)), 400000 * 40 / (below + 40) * 8, 3, 91);
      const std::int32_t glint = smoothstep(36000, 46000, crest);
      canvas.at(x, y) = add(canvas.at(x, y), rgb8(230, 235, 245), mul_q16(across, mul_q16(glint, 52000)));
    }
  }
}

}  // namespace

Picture make_harbour() {
  Canvas canvas(width, height);
  paint_sky(canvas);
  paint_far_shore(canvas);
  paint_silhouettes(canvas);
  paint_lamps(canvas, {{120, horizon - 258}, {300, horizon - 184}, {400, horizon - 98}, {567, horizon - 82},
                       {610, horizon - 22}});
  paint_windows(canvas);
  reflect_into_water(canvas, horizon + 10, rgb8(2, 6, 16), 26000, 91);
  paint_moon_path(canvas);
  paint_quay(canvas);
  paint_lamps(canvas, {{60, horizon + 5}, {200, horizon + 5}, {330, horizon + 5}});
  return quantize("gfx1.scf", canvas, 256, 0, one);
}

}  // namespace forge::pictures
