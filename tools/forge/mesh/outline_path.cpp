/*
 * Turns corner lists into closed outlines and transforms finished ones. Tracing copies sharp
 * corners and replaces rounded ones with points along a quarter circle. The transforms return new
 * outlines and keep the point order, so they can be chained.
 */
#include "tools/forge/mesh/outline_path.h"

#include <cstdio>
#include <cstdlib>

#include "tools/forge/mesh/fixed_math.h"

namespace forge::mesh {
namespace {

std::int64_t sign(std::int64_t v) { return (v > 0) - (v < 0); }

void fail(const Corner& c, const char* why) {
  std::fprintf(stderr, "forge: corner (%lld, %lld): %s\n", static_cast<long long>(c.x),
               static_cast<long long>(c.z), why);
  std::exit(1);
}

}  // namespace

Outline trace_corners(const std::vector<Corner>& corners) {
  Outline outline;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Corner& c = corners[i];
    // With fewer than two points the divisor 4 * (points - 1) below would not be positive, so the
    // corner stays sharp.
    if (c.radius == 0 || c.points < 2) {
      outline.push_back({c.x, c.z});
      continue;
    }
    const Corner& prev = corners[(i + n - 1) % n];
    const Corner& next = corners[(i + 1) % n];
    // Unit directions of the incoming edge (a) and the outgoing edge (b).
    const std::int64_t ax = sign(c.x - prev.x), az = sign(c.z - prev.z);
    const std::int64_t bx = sign(next.x - c.x), bz = sign(next.z - c.z);
    // The sign products catch slanted edges, the dot product edges that run straight on or double
    // back.
    if (ax * az != 0 || bx * bz != 0 || ax * bx + az * bz != 0) fail(c, "rounded corner not square");
    // The quarter circle runs from c - r a to c + r b around the centre c - r a + r b.
    const std::int64_t cx = c.x - c.radius * ax + c.radius * bx;
    const std::int64_t cz = c.z - c.radius * az + c.radius * bz;
    for (int k = 0; k < c.points; ++k) {
      // Runs from 0 to a quarter turn inclusive: corner (10, 0) between (0, 0) and (10, 10) with
      // radius 2 has centre (8, 2) and goes from (8, 0) to (10, 2).
      const SinCos t = sin_cos(turns(k, 4 * (c.points - 1)));
      const std::int64_t along_a = mul_one(c.radius, t.sin);
      const std::int64_t against_b = mul_one(c.radius, t.cos);
      outline.push_back({cx + along_a * ax - against_b * bx, cz + along_a * az - against_b * bz});
    }
  }
  return outline;
}

Outline place(const Outline& outline, std::int64_t factor, std::int64_t dx, std::int64_t dz) {
  Outline placed;
  for (const Point2& p : outline) placed.push_back({p.x * factor + dx, p.z * factor + dz});
  return placed;
}

// Mirroring both coordinates keeps the winding: about (2, 2), (3, 1) goes to (1, 3).
Outline half_turn(const Outline& outline, std::int64_t cx, std::int64_t cz) {
  Outline turned;
  for (const Point2& p : outline) turned.push_back({2 * cx - p.x, 2 * cz - p.z});
  return turned;
}

// Positive angles turn +x toward +z.
Outline rotate(const Outline& outline, std::int64_t angle) {
  const SinCos r = sin_cos(angle);
  Outline turned;
  for (const Point2& p : outline)
    turned.push_back({mul_one(p.x, r.cos) - mul_one(p.z, r.sin), mul_one(p.x, r.sin) + mul_one(p.z, r.cos)});
  return turned;
}

}  // namespace forge::mesh
