// skullmap.scf: bone for the skull, in eight colours from the black of the sockets to ivory. The
// map is laid out by the skull's own texture coordinates (skull_form.h): every texel is painted
// from the point of the skull's surface it covers, so the sockets, the nose, the teeth and the
// sutures of the braincase land where the mesh has them.
#include <algorithm>
#include <vector>

#include "tools/forge/mesh/skull_form.h"
#include "tools/forge/pictures/noise.h"
#include "tools/forge/pictures/pictures.h"
#include "tools/forge/pictures/quantize.h"

namespace forge::pictures {

namespace {

namespace skull = mesh::skull;
using mesh::Vec3;

constexpr int size = 512;
constexpr int grid = 2;  // texels between the surface points worked out exactly

// The skull's surface under every texel: exact on a grid of every second texel, interpolated
// in between (the form is smooth at that scale).
std::vector<Vec3> surface_under_texels() {
  const int points = size / grid + 1;
  std::vector<Vec3> exact(static_cast<std::size_t>(points) * points);
  for (int gv = 0; gv < points; ++gv)
    for (int gu = 0; gu < points; ++gu)
      exact[static_cast<std::size_t>(gv) * points + gu] =
          skull::surface_point(skull::polar_of(std::min(gv * grid, 511)), skull::longitude_of(gu * grid));
  std::vector<Vec3> texels(static_cast<std::size_t>(size) * size);
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      const int gu = u / grid, gv = v / grid, fu = u % grid, fv = v % grid;
      auto at = [&](int du, int dv) { return exact[static_cast<std::size_t>(gv + dv) * points + gu + du]; };
      auto blend = [&](std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
        return ((a * (grid - fu) + b * fu) * (grid - fv) + (c * (grid - fu) + d * fu) * fv) / (grid * grid);
      };
      const Vec3 a = at(0, 0), b = at(1, 0), c = at(0, 1), d = at(1, 1);
      texels[static_cast<std::size_t>(v) * size + u] = {blend(a.x, b.x, c.x, d.x), blend(a.y, b.y, c.y, d.y),
                                                        blend(a.z, b.z, c.z, d.z)};
    }
  return texels;
}

std::int32_t abs32(std::int64_t v) { return static_cast<std::int32_t>(v < 0 ? -v : v); }

// Distance from an ellipse's centre in units of its radii, 256 on the outline.
std::int32_t ellipse(std::int64_t dx, std::int64_t dy, std::int64_t rx, std::int64_t ry) {
  return length(dx * 256 * 256 / rx, dy * 256 * 256 / ry) / 256;
}

// A suture's zigzag: a sideways offset (units) that wanders as the seam goes along `along`, a
// slow wave and a jagged one, continuous so that the seam reads as one line.
std::int32_t zigzag(std::int64_t along, std::uint32_t seed) {
  const std::int32_t wave = sin_q16(static_cast<std::uint32_t>(along * 140)) * 90 >> 16;
  const std::int32_t step = static_cast<std::int32_t>(along >= 0 ? along / 180 : (along - 179) / 180);
  const std::int32_t into = static_cast<std::int32_t>(along - std::int64_t{step} * 180) * one / 180;
  auto jag = [&](std::int32_t k) { return static_cast<std::int32_t>(hash3(k, 0, seed) >> 25) - 64; };
  return wave + lerp(jag(step), jag(step + 1), into);
}

// How much of a suture's dark line covers a point `off` units beside its middle (Q16).
std::int32_t seam(std::int32_t off) { return one - smoothstep(50, 140, abs32(off)); }

std::int32_t sutures(const Vec3& p) {
  std::int32_t line = 0;
  if (p.y < -1500) {
    // Coronal: across the top, bowing back over the sides.
    const std::int64_t coronal_z = -2200 + p.x * p.x / 9000;
    line = std::max(line, seam(static_cast<std::int32_t>(p.z - coronal_z) - zigzag(p.x, 41)));
    // Sagittal: along the middle, from the coronal suture back to the lambdoid.
    if (p.z > -2200 && p.z < 8600 && p.y < -5000) line = std::max(line, seam(static_cast<std::int32_t>(p.x) - zigzag(p.z, 42)));
  }
  if (p.z > 4000) {
    // Lambdoid: an inverted V down the back of the head.
    const std::int64_t lambdoid_y = -8200 + abs32(p.x) * 95 / 100;
    line = std::max(line, seam(static_cast<std::int32_t>(p.y - lambdoid_y) - zigzag(p.x, 43)));
  }
  return line;
}

// Shade 0..1 (Q16) of the hollows: the sockets round the eyes, the nose opening.
std::int32_t hollows(const Vec3& p) {
  std::int32_t shade = one;
  if (p.z > -3000) return shade;
  for (int side = -1; side <= 1; side += 2) {
    const std::int32_t e =
        ellipse(p.x - side * skull::kEyeX, p.y - skull::kEyeY, skull::kSocketHalfWidth, skull::kSocketHalfHeight);
    // Black deep inside, the bone darkening over the rim, deepest under the brow.
    shade = std::min(shade, smoothstep(200 - static_cast<std::int32_t>(p.y - skull::kEyeY) / 60, 300, e));
  }
  // The nose: a pear pointed at the top, widest near the bottom.
  if (p.y > 3600 && p.y < 7500) {
    const std::int32_t y = static_cast<std::int32_t>(p.y);
    const std::int32_t half_width = y < 6300 ? 100 + (y - 3600) * 1150 / 2700 : 1250 - (y - 6300) * 300 / 1200;
    const std::int32_t hole = smoothstep(-200, 250, abs32(p.x) - half_width);
    const std::int32_t spine = smoothstep(6700, 7300, y) * (abs32(p.x) < 250);
    shade = std::min(shade, std::max(hole, spine / 2));
  }
  return shade;
}

// The teeth, along the arch of the jaws; `bone` where there are none.
std::int32_t teeth(const Vec3& p, std::int32_t bone) {
  if (p.z > -4500 || p.y < skull::kUpperTeethTop - 350 || p.y > skull::kLowerTeethBottom + 350) return bone;
  const std::int32_t x = abs32(p.x);
  if (x > 4600) return bone;
  // Gum lines above and below, and the dark line where the rows meet.
  if (p.y < skull::kUpperTeethTop || p.y > skull::kLowerTeethBottom) return mul_q16(bone, 30000);
  if (abs32(p.y - skull::kTeethMeet) < 90) return 4000;
  // Tooth edges from the middle outward: incisors, canine, premolars, molars.
  static constexpr std::int32_t edges[] = {0, 900, 1750, 2550, 3250, 3900, 4600};
  int k = 0;
  while (x > edges[k + 1]) ++k;
  const std::int32_t width = edges[k + 1] - edges[k], from_edge = std::min(x - edges[k], edges[k + 1] - x);
  if (from_edge < 70) return 5000;
  const bool upper = p.y < skull::kTeethMeet;
  const std::int32_t from_tip = upper ? static_cast<std::int32_t>(skull::kTeethMeet - p.y) : static_cast<std::int32_t>(p.y - skull::kTeethMeet);
  // The enamel rounds away at both sides and at the biting end, and the back teeth lie in shade.
  const std::int32_t across = one - smoothstep(width / 5, width / 2, from_edge);
  const std::int32_t tip = one - smoothstep(90, 300, from_tip);
  const std::int32_t wear = static_cast<std::int32_t>(hash3(k, upper, 7) >> 21);
  return clamp_unit(60000 - mul_q16(across, 16000) - mul_q16(tip, 12000) - wear - k * 2500);
}

// A crack: a jagged random walk from a start point, a texel or two wide.
void add_crack(std::vector<std::int32_t>& tone, int x, int y, int steps, std::uint32_t seed) {
  int dir_x = 1, dir_y = 2;
  for (int i = 0; i < steps; ++i) {
    const std::uint32_t h = hash3(i, 0, seed);
    dir_x = clamp(dir_x + static_cast<int>(h % 3) - 1, -2, 2);
    dir_y = clamp(dir_y + static_cast<int>((h >> 4) % 3) - 1, 1, 3);
    x = (x + dir_x + size) % size;
    y += dir_y;
    if (y < 0 || y >= size) return;
    tone[static_cast<std::size_t>(y) * size + x] = std::min(tone[static_cast<std::size_t>(y) * size + x], 6000);
    const int nx = (x + 1) % size;
    tone[static_cast<std::size_t>(y) * size + nx] = std::min(tone[static_cast<std::size_t>(y) * size + nx], 22000);
  }
}

}  // namespace

Picture make_skull_map() {
  // Kept below full brightness: the scene lightens the brightest band of these by a further 39.
  const Ramp bone{rgb8(16, 9, 5), rgb8(62, 40, 22), rgb8(116, 88, 54), rgb8(170, 150, 108), rgb8(204, 192, 156)};
  const std::vector<Vec3> surface = surface_under_texels();
  std::vector<std::int32_t> tone(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Vec3& p = surface[static_cast<std::size_t>(y) * size + x];
      // Weathered bone: broad stains and a fine grain, both wrapping around the head.
      const std::int32_t stain = periodic_fbm(x * 1024, y * 1024, 8, 4, 3);
      const std::int32_t grain = periodic_fbm(x * 8192, y * 8192, 64, 2, 4);
      std::int32_t t = 50000 + (stain - one / 2) / 5 + (grain - one / 2) / 7;
      // Shape: the skull's base and the temples lie in shadow, the brow and the cheekbones
      // catch the light.
      t -= mul_q16(linearstep(380, 511, y), 26000);
      if (p.z < 2000) t -= mul_q16(smoothstep(7000, 9800, abs32(p.x)), smoothstep(-5500, -2500, static_cast<std::int32_t>(p.y))) / 5;
      if (p.z < -5000) {
        t += (one - smoothstep(0, 1500, abs32(p.y - (skull::kEyeY - skull::kSocketHalfHeight - 500)))) / 8;
        t += (one - smoothstep(0, 1200, abs32(p.y - 3900) + abs32(abs32(p.x) - 6200) / 2)) / 8;
      }
      t = mul_q16(t, hollows(p));
      t = teeth(p, t);
      t -= mul_q16(sutures(p), 36000);
      tone[static_cast<std::size_t>(y) * size + x] = clamp_unit(t);
    }
  add_crack(tone, 300, 40, 60, 11);
  add_crack(tone, 150, 60, 70, 12);
  add_crack(tone, 430, 110, 50, 13);

  Canvas canvas(size, size);
  for (std::size_t i = 0; i < tone.size(); ++i) canvas.pixels[i] = bone.at(tone[i]);
  return with_palette("skullmap.scf", canvas, sample_ramp(bone, 8), 60000);
}

}  // namespace forge::pictures
