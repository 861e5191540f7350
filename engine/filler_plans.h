// Each filler's plan with the filler known at compile time: the corners reduced to the values the
// filler interpolates and its seam-corrected ones marked, then plan_triangle. The draw loop plans
// every front face through it, so that the conversion and the triangle's set-up are one inlined
// body instead of a call and a switch per face.
#pragma once

#include "engine/fillers.h"
#include "engine/scan_convert.h"

namespace engine {

template <FillerKind Kind>
struct FillerValues;

// Colour index = the shade interpolated from first_u.
template <>
struct FillerValues<FillerKind::gouraud> {
  static constexpr int count = 1;
  static constexpr unsigned seam_values = 0;
  static ScanCorner<1> corner(const FillVertex& v) { return {v.row, v.column, {v.first_u}}; }
};

// Pair 1 alone.
template <>
struct FillerValues<FillerKind::textured> {
  static constexpr int count = 2;
  static constexpr unsigned seam_values = 0;
  static ScanCorner<2> corner(const FillVertex& v) { return {v.row, v.column, {v.first_u, v.first_v}}; }
};

// Environment u, v, then texture u, v, the texture's u across the seam.
template <>
struct FillerValues<FillerKind::lit_textured> {
  static constexpr int count = 4;
  static constexpr unsigned seam_values = 1u << 2;
  static ScanCorner<4> corner(const FillVertex& v) {
    return {v.row, v.column, {v.first_u, v.first_v, v.second_u, v.second_v}};
  }
};

// Texture u, v (both across the seam), then environment u, v.
template <>
struct FillerValues<FillerKind::bump_textured> {
  static constexpr int count = 4;
  static constexpr unsigned seam_values = (1u << 0) | (1u << 1);
  static ScanCorner<4> corner(const FillVertex& v) {
    return {v.row, v.column, {v.first_u, v.first_v, v.second_u, v.second_v}};
  }
};

// plan_fill(Kind, ...).
template <FillerKind Kind>
inline bool plan_fill_as(const FillTarget& target, const FillVertex& a, const FillVertex& b, const FillVertex& c,
                         TrianglePlan& plan) {
  using Values = FillerValues<Kind>;
  return plan_triangle<Values::count>(target, Values::corner(a), Values::corner(b), Values::corner(c),
                                      Values::seam_values, plan);
}

}  // namespace engine
