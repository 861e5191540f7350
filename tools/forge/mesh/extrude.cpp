#include "tools/forge/mesh/extrude.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "tools/forge/mesh/fixed_math.h"

namespace forge::mesh {
namespace {

std::int64_t orient(Point2 a, Point2 b, Point2 c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// p inside or on the counter-clockwise triangle abc.
bool inside_or_on(Point2 p, Point2 a, Point2 b, Point2 c) {
  return orient(a, b, p) >= 0 && orient(b, c, p) >= 0 && orient(c, a, p) >= 0;
}

bool same(Point2 a, Point2 b) { return a.x == b.x && a.z == b.z; }

// A measure of how close to equilateral a triangle is: area over the squared edge lengths,
// in fixed point so that the choice of ear is the same everywhere.
std::int64_t shape_quality(Point2 a, Point2 b, Point2 c) {
  auto sq = [](Point2 p, Point2 q) { return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z); };
  const std::int64_t edges = sq(a, b) + sq(b, c) + sq(c, a);
  return edges == 0 ? 0 : (orient(a, b, c) << 20) / edges;
}

bool segments_touch(Point2 a, Point2 b, Point2 c, Point2 d) {
  const std::int64_t o1 = orient(a, b, c), o2 = orient(a, b, d);
  const std::int64_t o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
    return true;
  auto on = [](Point2 p, Point2 q, Point2 r) {  // r on segment pq, given collinear
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.z, q.z) <= r.z &&
           r.z <= std::max(p.z, q.z);
  };
  return (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) || (o3 == 0 && on(c, d, a)) ||
         (o4 == 0 && on(c, d, b));
}

// The angle at p between the directions to a and b (kTurn units, 0..kTurn / 2).
std::int64_t angle_at(Point2 p, Point2 a, Point2 b) {
  const std::int64_t ax = a.x - p.x, az = a.z - p.z, bx = b.x - p.x, bz = b.z - p.z;
  return atan2_turn(std::abs(ax * bz - az * bx), ax * bx + az * bz);
}

// Lawson's flips: a diagonal shared by two triangles is exchanged for the other diagonal of
// their quadrilateral while the two angles facing it add up to more than half a turn. The
// result is the polygon's constrained Delaunay triangulation, which avoids needless slivers.
// The margin keeps four nearly concyclic corners from flipping back and forth.
void flip_to_delaunay(const Outline& outline, std::vector<std::array<int, 3>>& triangles) {
  const std::int64_t margin = kTurn >> 16;
  for (std::size_t pass = 0; pass < triangles.size() * triangles.size() + 4; ++pass) {
    // Each directed edge's triangle and the corner facing it.
    std::map<std::pair<int, int>, std::pair<std::size_t, int>> edges;
    for (std::size_t t = 0; t < triangles.size(); ++t)
      for (int k = 0; k < 3; ++k)
        edges[{triangles[t][k], triangles[t][(k + 1) % 3]}] = {t, triangles[t][(k + 2) % 3]};
    std::vector<bool> touched(triangles.size(), false);  // flipped this pass: map is stale there
    bool flipped = false;
    for (const auto& [edge, left] : edges) {
      const auto [u, v] = edge;
      const auto right = edges.find({v, u});
      if (u > v || right == edges.end()) continue;  // each inner diagonal once
      if (touched[left.first] || touched[right->second.first]) continue;
      const int p = left.second, q = right->second.second;
      const Point2 pu = outline[u], pv = outline[v], pp = outline[p], pq = outline[q];
      // The new diagonal must cross the old one for the quadrilateral to be convex.
      if (orient(pp, pq, pu) >= 0 || orient(pp, pq, pv) <= 0) continue;
      if (angle_at(pp, pu, pv) + angle_at(pq, pv, pu) <= kTurn / 2 + margin) continue;
      triangles[left.first] = {u, q, p};
      triangles[right->second.first] = {q, v, p};
      touched[left.first] = touched[right->second.first] = true;
      flipped = true;
    }
    if (!flipped) return;
  }
}

}  // namespace

std::int64_t twice_area(const Outline& outline) {
  std::int64_t area = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2& p = outline[i];
    const Point2& q = outline[(i + 1) % outline.size()];
    area += p.x * q.z - q.x * p.z;
  }
  return area;
}

bool is_simple(const Outline& outline) {
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      if (neighbours) {
        if (same(outline[i], outline[j])) return false;
        continue;
      }
      if (segments_touch(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
        return false;
    }
  }
  return true;
}

std::vector<std::array<int, 3>> triangulate(const Outline& outline) {
  std::vector<int> ring(outline.size());
  for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int>(i);
  std::vector<std::array<int, 3>> triangles;
  while (ring.size() > 3) {
    const std::size_t n = ring.size();
    std::size_t best = n;
    std::int64_t best_quality = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const Point2 a = outline[ring[(i + n - 1) % n]];
      const Point2 b = outline[ring[i]];
      const Point2 c = outline[ring[(i + 1) % n]];
      if (orient(a, b, c) <= 0) continue;  // reflex or flat corner: never an ear
      bool empty = true;
      for (std::size_t k = 0; k < n && empty; ++k) {
        const Point2 p = outline[ring[k]];
        if (same(p, a) || same(p, b) || same(p, c)) continue;
        if (inside_or_on(p, a, b, c)) empty = false;
      }
      if (!empty) continue;
      const std::int64_t quality = shape_quality(a, b, c);
      if (quality > best_quality) {
        best_quality = quality;
        best = i;
      }
    }
    if (best == n) {
      std::fprintf(stderr, "forge: an outline of %zu points has no ear left\n", outline.size());
      std::exit(1);
    }
    triangles.push_back({ring[(best + n - 1) % n], ring[best], ring[(best + 1) % n]});
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(best));
  }
  triangles.push_back({ring[0], ring[1], ring[2]});
  flip_to_delaunay(outline, triangles);
  return triangles;
}

namespace {

void check_outline(const Outline& outline) {
  if (twice_area(outline) <= 0 || !is_simple(outline)) {
    std::fprintf(stderr, "forge: an outline of %zu points is not simple and counter-clockwise\n",
                 outline.size());
    std::exit(1);
  }
}

// The angle from a to b round the origin, in [0, kTurn).
std::int64_t angle_from(Point2 a, Point2 b) {
  const std::int64_t angle = atan2_turn(b.z, b.x) - atan2_turn(a.z, a.x);
  return angle < 0 ? angle + kTurn : angle;
}

// The rim's two triangles per outline edge, between the front outline (vertices 0..n-1) and
// the back one (n..2n-1).
void add_rim(Shape& shape, int n) {
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    shape.add_face(i, j, n + i);
    shape.add_face(j, n + j, n + i);
  }
}

}  // namespace

Shape extrude(const Outline& front, const Outline& back, std::int64_t half_thickness, int cap_weight) {
  check_outline(front);
  check_outline(back);
  if (front.size() != back.size()) {
    std::fprintf(stderr, "forge: the two caps of an extrusion differ in points\n");
    std::exit(1);
  }
  Shape shape;
  const int n = static_cast<int>(front.size());
  for (const Point2& p : front) shape.add_vertex({p.x, half_thickness, p.z});
  for (const Point2& p : back) shape.add_vertex({p.x, -half_thickness, p.z});
  // A counter-clockwise triangle in (x, z) faces -y; the +y cap takes them reversed.
  for (const auto& t : triangulate(front)) shape.add_face(t[0], t[2], t[1], cap_weight);
  for (const auto& t : triangulate(back)) shape.add_face(n + t[0], n + t[1], n + t[2], cap_weight);
  add_rim(shape, n);
  return shape;
}

void join_rings(Cap& cap, int first_a, int count_a, int first_b, int count_b) {
  // Both walks measure their angles from ring a's first point and end a turn after their own
  // first points.
  const Point2 start = cap.points[first_a];
  auto angle = [&](int first, int count, int i) {
    if (i == count) return kTurn + angle_from(start, cap.points[first]);
    return angle_from(start, cap.points[first + i]);
  };
  auto add = [&](int p, int q, int r) {
    const bool ccw = orient(cap.points[p], cap.points[q], cap.points[r]) > 0;
    cap.triangles.push_back(ccw ? std::array<int, 3>{p, q, r} : std::array<int, 3>{p, r, q});
  };
  int i = 0, j = 0;
  while (i < count_a || j < count_b) {
    const bool advance_a =
        j == count_b || (i < count_a && angle(first_a, count_a, i + 1) <= angle(first_b, count_b, j + 1));
    if (advance_a) {
      add(first_a + i, first_a + (i + 1) % count_a, first_b + j % count_b);
      ++i;
    } else {
      add(first_a + i % count_a, first_b + (j + 1) % count_b, first_b + j);
      ++j;
    }
  }
}

Shape extrude_cap(const Cap& cap, std::int64_t half_thickness, int cap_weight) {
  const Outline outline(cap.points.begin(), cap.points.begin() + cap.outline_points);
  check_outline(outline);
  // The outline's points first on both sides, so that the rim joins vertex i to n + i.
  const int n = cap.outline_points, inner = static_cast<int>(cap.points.size()) - n;
  Shape shape;
  auto add_points = [&](int from, int to) {
    for (const std::int64_t y : {half_thickness, -half_thickness})
      for (int i = from; i < to; ++i) shape.add_vertex({cap.points[i].x, y, cap.points[i].z});
  };
  add_points(0, n);
  add_points(n, n + inner);
  auto vertex = [&](int point, int side) { return point < n ? point + side * n : 2 * n + (point - n) + side * inner; };
  for (const auto& t : cap.triangles) {
    shape.add_face(vertex(t[0], 0), vertex(t[2], 0), vertex(t[1], 0), cap_weight);
    shape.add_face(vertex(t[0], 1), vertex(t[1], 1), vertex(t[2], 1), cap_weight);
  }
  add_rim(shape, n);
  return shape;
}

}  // namespace forge::mesh
