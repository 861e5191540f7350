#include "tools/forge/mesh/hull.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace forge::mesh {
namespace {

// Positive when d lies on the side that (b - a) x (c - a) points to.
std::int64_t orient3(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return dot(cross(b - a, c - a), d - a); }

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "forge: convex hull: %s\n", why);
  std::exit(1);
}

}  // namespace

std::vector<Face> convex_hull(const std::vector<Vec3>& points) {
  const int n = static_cast<int>(points.size());
  if (n < 4) fail("fewer than four points");
  int fourth = 3;
  while (fourth < n && orient3(points[0], points[1], points[2], points[fourth]) == 0) ++fourth;
  if (fourth == n) fail("all points in one plane");
  std::vector<Face> faces;
  {
    const bool above = orient3(points[0], points[1], points[2], points[fourth]) > 0;
    // The first face must face away from the fourth point.
    Face base = above ? Face{0, 2, 1} : Face{0, 1, 2};
    faces = {base, {base.a, base.b, fourth}, {base.b, base.c, fourth}, {base.c, base.a, fourth}};
    // The three side faces run along the base's edges, reversed, so that they face outward.
    for (std::size_t i = 1; i < 4; ++i) std::swap(faces[i].a, faces[i].b);
  }
  for (int p = 3; p < n; ++p) {
    if (p == fourth) continue;
    std::vector<Face> kept;
    std::set<std::pair<int, int>> visible_edges;
    for (const Face& f : faces) {
      if (orient3(points[f.a], points[f.b], points[f.c], points[p]) > 0) {
        visible_edges.insert({f.a, f.b});
        visible_edges.insert({f.b, f.c});
        visible_edges.insert({f.c, f.a});
      } else {
        kept.push_back(f);
      }
    }
    if (visible_edges.empty()) fail("a point lies inside the hull of the others");
    // The horizon: edges of the visible faces whose neighbour across the edge stays.
    for (const auto& [u, v] : visible_edges)
      if (!visible_edges.count({v, u})) kept.push_back({u, v, p});
    faces = std::move(kept);
  }
  return faces;
}

}  // namespace forge::mesh
