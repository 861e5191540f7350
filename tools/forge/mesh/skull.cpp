// Object 7, the skull: the surface of skull_form, from the crown down to the jaw and the base of
// the skull, open at the neck, at the two eye sockets and at the nose. It is built upright (up
// -y, face toward -z) and stored tilted back by 160/1024 of a turn about x, so that the scene's
// usual pose (turned 160 about x and half a turn about y) shows it facing the viewer with the
// eyes (objects 8 and 9) sitting in its sockets.
//
// The vertices lie on rings round the vertical through the form's centre: a pole at the crown,
// three small rings (9, 17 and 23 vertices), then fourteen rings of 32 columns whose polar angles
// crowd over the face: the brow (rings 0 and 1), the sockets (rings 2 to 5, a hole of 3 x 3 cells
// on each side), the nose (rings 6 to 9, a hole of 2 x 3 cells), the teeth (rings 10 and 11), the
// chin (12) and the neck's rim (13). The holes' rims are placed on the sockets' and the nose's
// outlines rather than on the rays, so that the openings are round and the eyes fill them.
#include <vector>

#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/rings.h"
#include "tools/forge/mesh/skull_form.h"

namespace forge::mesh {
namespace {

constexpr int kColumns = 32;
constexpr int kCrownRings[3] = {9, 17, 23};
constexpr int kMainRings = 14;
// Polar angles of the 32-column rings, in tenths of a degree from straight up.
constexpr std::int64_t kRingPolar[kMainRings] = {480, 660, 780, 860, 940, 1020, 1070,
                                                 1120, 1165, 1205, 1250, 1330, 1500, 1660};
std::int64_t ring_polar(int m) { return turns(kRingPolar[m], 3600); }
std::int64_t longitude(int j, int count) { return turns(j, count) - kTurn / 2; }

constexpr int kSocketTop = 2, kNoseTop = 6;           // first rings of the openings
constexpr int kLeftSocket = 12, kRightSocket = 17;    // first columns of the sockets
constexpr int kNoseColumn = 16;                       // the middle of the face

bool is_eye_cell(int m, int j) {
  return m >= kSocketTop && m < kSocketTop + 3 &&
         ((j >= kLeftSocket && j < kLeftSocket + 3) || (j >= kRightSocket && j < kRightSocket + 3));
}
bool is_nose_cell(int m, int j) { return m >= kNoseTop && m < kNoseTop + 3 && (j == kNoseColumn - 1 || j == kNoseColumn); }

// A vertex of a socket's rim (a 4 x 4 block of vertices whose middle four are left out) goes on
// the socket's outline, round its centre by the vertex's place in the block. The brow overhangs
// the top of the rim and the outer side lies back, as the face turns away there.
bool socket_rim(int m, int j, Vec3& p) {
  const int r = m - kSocketTop;
  const int first = j >= kRightSocket ? kRightSocket : kLeftSocket;
  const int c = j - first;
  if (r < 0 || r > 3 || c < 0 || c > 3) return false;
  const std::int64_t eye_x = first == kRightSocket ? skull::kEyeX : -skull::kEyeX;
  const SinCos a = sin_cos(atan2_turn(2 * r - 3, 2 * c - 3));
  const std::int64_t outward = eye_x > 0 ? a.cos : -a.cos;
  p.x = eye_x + mul_one(skull::kSocketHalfWidth, a.cos);
  p.y = skull::kEyeY + mul_one(skull::kSocketHalfHeight, a.sin);
  p.z = -8300 - mul_one(600, std::max<std::int64_t>(0, -a.sin)) + mul_one(900, std::max<std::int64_t>(0, outward)) +
        mul_one(200, std::max<std::int64_t>(0, a.sin));
  return true;
}

// The nose's rim: a pear, pointed at the top, widest low down, with the spine of bone at the
// middle of its bottom edge.
bool nose_rim(int m, int j, Vec3& p) {
  const int r = m - kNoseTop, c = j - kNoseColumn;
  if (r < 0 || r > 3 || c < -1 || c > 1) return false;
  static constexpr std::int64_t half_width[4] = {350, 850, 1200, 1050}, y[4] = {4300, 5300, 6300, 7200};
  p.x = c * half_width[r];
  p.y = c == 0 ? (r == 0 ? 3900 : 7000) : y[r];
  p.z = -9500 + 200 * r;
  return true;
}

Vec3 vertex_at(int m, int j) {
  Vec3 p;
  if (socket_rim(m, j, p) || nose_rim(m, j, p)) return p;
  return skull::surface_point(ring_polar(m), longitude(j, kColumns));
}

}  // namespace

Shape make_skull() {
  Shape skull;
  const int crown = skull.add_vertex(skull::surface_point(0, 0), {256, 0});
  std::vector<int> ring_first, ring_count;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t polar = ring_polar(0) * (k + 1) / 4;
    ring_first.push_back(static_cast<int>(skull.positions.size()));
    ring_count.push_back(kCrownRings[k]);
    for (int j = 0; j < kCrownRings[k]; ++j) {
      const std::int64_t lon = longitude(j, kCrownRings[k]);
      skull.add_vertex(skull::surface_point(polar, lon), {skull::u_of(lon), skull::v_of(polar)});
    }
  }
  for (int m = 0; m < kMainRings; ++m) {
    ring_first.push_back(static_cast<int>(skull.positions.size()));
    ring_count.push_back(kColumns);
    for (int j = 0; j < kColumns; ++j)
      skull.add_vertex(vertex_at(m, j), {skull::u_of(longitude(j, kColumns)), skull::v_of(ring_polar(m))});
  }
  fan_before(skull, crown, ring_first[0], ring_count[0]);
  for (std::size_t r = 0; r + 1 < ring_first.size(); ++r) {
    const int m = static_cast<int>(r) - 3;  // main ring index of the upper ring
    stitch_rings(skull, ring_first[r], ring_count[r], ring_first[r + 1], ring_count[r + 1],
                 [m](int j) { return m >= 0 && (is_eye_cell(m, j) || is_nose_cell(m, j)); });
  }
  drop_unused_vertices(skull);

  // Tilt back by 160/1024 of a turn about x.
  const SinCos tilt = sin_cos(turns(160, 1024));
  for (Vec3& p : skull.positions)
    p = {p.x, mul_one(p.y, tilt.cos) + mul_one(p.z, tilt.sin), mul_one(p.z, tilt.cos) - mul_one(p.y, tilt.sin)};
  fit_extents(skull, {10422, 12343, 16350});
  // Outward means away from the middle of the head.
  std::int64_t outward = 0;
  for (const Face& f : skull.faces) {
    const Vec3 a = skull.positions[f.a];
    const Vec3 n = cross(skull.positions[f.b] - a, skull.positions[f.c] - a);
    outward += dot(n, skull.positions[f.a] + skull.positions[f.b] + skull.positions[f.c]) / 1024;
  }
  if (outward < 0) flip_faces(skull);
  return skull;
}

}  // namespace forge::mesh
