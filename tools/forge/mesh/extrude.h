// Flat outlines made solid: a cap triangulation of a simple polygon and its extrusion.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/forge/mesh/shape.h"

namespace forge::mesh {

// A point of an outline in the plane of its caps (stored as model x and z).
struct Point2 {
  std::int64_t x = 0, z = 0;
};

using Outline = std::vector<Point2>;

// Twice the signed area; positive when the outline runs counter-clockwise (x right, z up).
std::int64_t twice_area(const Outline& outline);
// Triangles covering a simple counter-clockwise polygon, as counter-clockwise index triples.
// Exact integer predicates; among the ears available it clips the best-shaped one first, and
// the diagonals are then flipped until the triangulation is Delaunay within the polygon.
std::vector<std::array<int, 3>> triangulate(const Outline& outline);
// True when no two edges of the outline cross or touch (other than neighbours at their
// shared corner).
bool is_simple(const Outline& outline);
// The closed solid between y = -half_thickness and y = +half_thickness: the front outline at
// +y, the back outline at -y (points first of the front, then of the back), joined point for
// point by the rim. Both outlines must be simple and counter-clockwise, in final coordinates,
// with the same number of points. cap_weight is the caps' weight in the normals (Face::weight).
Shape extrude(const Outline& front, const Outline& back, std::int64_t half_thickness, int cap_weight);

// A cap with points of its own inside the outline: `points` holds the outline (simple and
// counter-clockwise) first, then the inner points; `triangles` cover it, counter-clockwise.
struct Cap {
  std::vector<Point2> points;
  int outline_points = 0;
  std::vector<std::array<int, 3>> triangles;
};
// Joins two closed rings of the cap's points round the origin by triangles that walk both rings
// by angle. Both run counter-clockwise, ring b inside ring a, and ring b's first point lies at or
// a little after ring a's first point.
void join_rings(Cap& cap, int first_a, int count_a, int first_b, int count_b);
// The solid between y = -half_thickness and y = +half_thickness with that cap on both sides and
// the rim along the outline. The inner points belong to the caps' faces only, so their normals
// are the caps' own: a flat cap shades flat.
Shape extrude_cap(const Cap& cap, std::int64_t half_thickness, int cap_weight);

}  // namespace forge::mesh
