/*
 * Turns coordinates and a seed into repeatable noise. A point is split into a lattice cell and a
 * fraction, the corners of the cell are hashed, and the hashes are blended by the fraction. The
 * octave sums add such layers with a new seed for each, and the warped noise uses two sums to
 * shift the coordinates of a third. The cell distances place their points with the same hash. No
 * state is kept, so equal arguments give equal results.
 */
#include "tools/forge/pictures/noise.h"

#include "tools/forge/pictures/fixed.h"

namespace forge::pictures {

std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // Unsigned multiplication lets negative coordinates and overflow wrap in a defined way.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    seed * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

std::int32_t value_noise(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // The shift rounds down and the mask is never negative: x = -1 gives cell -1 and fraction 65535,
  // so the noise runs on evenly across zero.
  const std::int32_t cx = x >> 16;
  const std::int32_t cy = y >> 16;
  const std::int32_t fx = smooth_q16(x & 0xFFFF);
  const std::int32_t fy = smooth_q16(y & 0xFFFF);
  auto corner = [&](std::int32_t dx, std::int32_t dy) {
    return static_cast<std::int32_t>(hash3(cx + dx, cy + dy, seed) >> 16);
  };
  const std::int32_t top = lerp(corner(0, 0), corner(1, 0), fx);
  const std::int32_t bottom = lerp(corner(0, 1), corner(1, 1), fx);
  return lerp(top, bottom, fy);
}

std::int32_t fbm(std::int32_t x, std::int32_t y, int octaves, std::uint32_t seed) {
  std::int64_t sum = 0;
  std::int64_t total = 0;
  std::int32_t amplitude = 1 << 12;
  for (int o = 0; o < octaves; ++o) {
    sum += static_cast<std::int64_t>(value_noise(x, y, seed + static_cast<std::uint32_t>(o) * 977u)) * amplitude;
    total += amplitude;
    amplitude >>= 1;
    // Each octave is turned a little against the last so the lattice does not line up.
    const std::int32_t nx = mul_q16(x, 104858) - mul_q16(y, 78643);  // 2·(0.8, -0.6)
    const std::int32_t ny = mul_q16(x, 78643) + mul_q16(y, 104858);
    // The turn leaves the origin where it is; without these offsets each octave would have a
    // lattice point there.
    x = nx + 0x3A5B1;
    y = ny + 0x1C2F7;
  }
  // Three octaves weigh 4096, 2048 and 1024, so total is 7168. At least one octave is needed, or
  // total stays zero.
  return static_cast<std::int32_t>(sum / total);
}

namespace {

std::int32_t periodic_value_noise(std::int32_t x, std::int32_t y, std::int32_t period, std::uint32_t seed) {
  const std::int32_t cx = x >> 16;
  const std::int32_t cy = y >> 16;
  const std::int32_t fx = smooth_q16(x & 0xFFFF);
  const std::int32_t fy = smooth_q16(y & 0xFFFF);
  // The remainder of a negative cell is negative, hence the second step: with period 8, cell -1
  // becomes 7.
  auto wrap = [period](std::int32_t c) { return ((c % period) + period) % period; };
  auto corner = [&](std::int32_t dx, std::int32_t dy) {
    return static_cast<std::int32_t>(hash3(wrap(cx + dx), wrap(cy + dy), seed) >> 16);
  };
  const std::int32_t top = lerp(corner(0, 0), corner(1, 0), fx);
  const std::int32_t bottom = lerp(corner(0, 1), corner(1, 1), fx);
  return lerp(top, bottom, fy);
}

}  // namespace

std::int32_t periodic_fbm(std::int32_t x, std::int32_t y, std::int32_t period, int octaves, std::uint32_t seed) {
  std::int64_t sum = 0;
  std::int64_t total = 0;
  std::int32_t amplitude = 1 << 12;
  for (int o = 0; o < octaves; ++o) {
    sum += static_cast<std::int64_t>(periodic_value_noise(x, y, period, seed + static_cast<std::uint32_t>(o) * 977u)) * amplitude;
    total += amplitude;
    amplitude >>= 1;
    // Doubling the period with the coordinates keeps the repeat at the same place in the caller's
    // units. The turn that fbm makes would break it.
    x *= 2, y *= 2, period *= 2;
  }
  return static_cast<std::int32_t>(sum / total);
}

std::int32_t warped_fbm(std::int32_t x, std::int32_t y, int octaves, std::int32_t strength, std::uint32_t seed) {
  // Centring the field lets it push both ways; a field of 0 gives -one / 2, which the doubling
  // below turns into a push of -strength.
  const std::int32_t wx = fbm(x, y, octaves, seed + 101) - one / 2;
  const std::int32_t wy = fbm(x + 0x52000, y + 0x13000, octaves, seed + 202) - one / 2;
  return fbm(x + mul_q16(wx, strength) * 2, y + mul_q16(wy, strength) * 2, octaves, seed);
}

CellDistances cell_distances(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  const std::int32_t cx = x >> 16;
  const std::int32_t cy = y >> 16;
  // Larger than any squared distance within the nine cells searched, so both values are always
  // replaced.
  std::int64_t best = std::int64_t{1} << 40, second = best;
  for (std::int32_t dy = -1; dy <= 1; ++dy)
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      const std::uint32_t h = hash3(cx + dx, cy + dy, seed);
      const std::int64_t px = (static_cast<std::int64_t>(cx + dx) << 16) + (h & 0xFFFF);
      const std::int64_t py = (static_cast<std::int64_t>(cy + dy) << 16) + (h >> 16);
      const std::int64_t ex = px - x, ey = py - y;
      const std::int64_t d = ex * ex + ey * ey;
      if (d < best) {
        // The old nearest becomes the second nearest, so it must be saved before best is
        // overwritten.
        second = best;
        best = d;
      } else if (d < second) {
        second = d;
      }
    }
  return {static_cast<std::int32_t>(isqrt(static_cast<std::uint64_t>(best))),
          static_cast<std::int32_t>(isqrt(static_cast<std::uint64_t>(second)))};
}

}  // namespace forge::pictures
