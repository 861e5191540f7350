// Object 7, the skull: a shell from the crown down to the jaw and the base of the skull, open
// at the neck and at the two eye sockets and the nose. It is modelled upright (up -y, face
// toward -z) and stored tilted back by 160/1024 of a turn about x, so that the scene's usual
// pose (turned 160 about x and half a turn about y) shows it facing the viewer with the eyes
// (objects 8 and 9) sitting in its sockets.
//
// Texture layout (skullmap, 512 x 512, as the bone is painted there): u runs once round the
// head and grows from left to right as the face is seen from the front: 0 at the middle of the
// back (the seam, between u 0 and 499), 256 the middle of the face. v runs from the crown (0)
// down to under the jaw (511). Both are stretched over the face so that its openings land on
// the painted features:
//   eye openings: centred on u = 256 -+ 60, v = 214 (about 72 texels across, 66 high), inside
//     the painted sockets;
//   nose opening: u 232..280, v 256..316, under the painted nose (256, 284);
//   teeth and jaw: v 316..511 over u about 168..344 (the painted teeth at v 330..402);
//   brow ridge: v about 150..170.
// u = 256 - H(phi), H odd and piecewise linear through (0, 0), (28.125, 60), (50, 107) and
// (180, 256) degrees from the middle of the face; v through s = 0, 0.425, 0.475, 0.62, 0.65,
// 0.77, 0.86, 1 -> v = 0, 160, 180, 246, 256, 316, 390, 511 for a ring at fraction s of the way
// from the crown. The pole at the crown holds u = 256, v = 0.
#include <algorithm>
#include <vector>

#include "tools/forge/mesh/fixed_math.h"
#include "tools/forge/mesh/objects.h"
#include "tools/forge/mesh/rings.h"

namespace forge::mesh {
namespace {

constexpr std::int64_t kRadius = std::int64_t{1} << 20;  // design units
constexpr int kColumns = 32;
constexpr int kCrownRings[3] = {9, 17, 23};
constexpr int kMainRings = 14;
// Where the 32-vertex rings lie, in thousandths of the way from the crown to the neck: close
// together over the face (brow 3, eyes 4 to 7, nose 8 to 11), wider at the jaw.
constexpr std::int64_t kMainRingAt[kMainRings] = {240, 310, 370, 425, 475, 525, 575,
                                                  620, 650, 690, 730, 770, 860, 1000};
std::int64_t main_ring_s(int m) { return kOne * kMainRingAt[m] / 1000; }

// Quad cells (ring m to m + 1 of the 32-vertex rings, column j to j + 1) left open.
bool is_eye_cell(int m, int j) { return m >= 4 && m <= 6 && ((j >= 12 && j <= 14) || (j >= 17 && j <= 19)); }
bool is_nose_cell(int m, int j) { return m >= 8 && m <= 10 && (j == 15 || j == 16); }

enum class Rim { none, eye, nose, brow, cheek };

Rim rim_of(int m, int j) {
  const bool left_eye = j >= 12 && j <= 15, right_eye = j >= 17 && j <= 20;
  if (m >= 4 && m <= 7 && (left_eye || right_eye)) return Rim::eye;
  if (m >= 8 && m <= 11 && j >= 15 && j <= 17) return Rim::nose;
  if (m == 3 && j >= 11 && j <= 21) return Rim::brow;
  if (m >= 7 && m <= 9 && (j == 10 || j == 11 || j == 21 || j == 22)) return Rim::cheek;
  return Rim::none;
}

std::int64_t smooth(std::int64_t t) {  // 3t^2 - 2t^3 on 0..1 (2.30), clamped
  t = std::clamp<std::int64_t>(t, 0, kOne);
  return mul_one(mul_one(t, t), 3 * kOne - 2 * t);
}

// The upright head at fraction s from the crown to the neck and longitude phi (0 = the
// middle of the face), with the socket and cheek adjustments of its rim.
Vec3 head_point(std::int64_t s, std::int64_t phi, Rim rim) {
  const std::int64_t facing = sin_cos(phi).cos;  // 1 at the middle of the face, -1 at the back
  const std::int64_t front = facing > 0 ? mul_one(facing, facing) : 0;
  // The opening reaches lower at the jaw than at the back of the skull.
  const std::int64_t rim_angle = kOne * 74 / 100 + mul_one(kOne * 22 / 100, front);
  const std::int64_t polar = mul_one(mul_one(s, rim_angle), kTurn / 2);
  const SinCos p = sin_cos(polar), l = sin_cos(phi);
  std::int64_t x = mul_one(mul_one(p.sin, l.sin), kOne * 76 / 100);
  std::int64_t y = -p.cos;
  std::int64_t z = -mul_one(mul_one(p.sin, l.cos), kOne * 95 / 100);
  // A flatter face: the front gives way beyond 0.66 of the radius.
  const std::int64_t face_plane = -kOne * 66 / 100;
  if (z < face_plane) z = face_plane + mul_one(z - face_plane, kOne * 40 / 100);
  // The jaw narrows below the cheekbones, and its bottom is flattened into a chin.
  const std::int64_t jaw = smooth((y - kOne * 25 / 100) * 3);
  x = mul_one(x, kOne - mul_one(jaw, kOne * 24 / 100));
  const std::int64_t chin = kOne * 84 / 100;
  if (y > chin) y = chin + mul_one(y - chin, kOne * 35 / 100);
  std::int64_t scale = kOne;
  switch (rim) {
    case Rim::eye: scale = kOne * 86 / 100; break;
    case Rim::nose: scale = kOne * 92 / 100; break;
    case Rim::brow: scale = kOne * 104 / 100; break;
    case Rim::cheek: scale = kOne * 105 / 100; break;
    case Rim::none: break;
  }
  return {mul_one(mul_one(x, scale), kRadius), mul_one(mul_one(y, scale), kRadius),
          mul_one(mul_one(z, scale), kRadius)};
}

std::int64_t longitude(int j, int count) { return turns(j, count) - kTurn / 2; }

struct Knot {
  std::int64_t from, to;
};

// The piecewise-linear function through the knots (ascending), at x.
std::int64_t through(const Knot* knots, int count, std::int64_t x) {
  for (int i = 1; i < count; ++i) {
    if (x <= knots[i].from || i == count - 1) {
      const Knot a = knots[i - 1], b = knots[i];
      return a.to + div_round((x - a.from) * (b.to - a.to), b.from - a.from);
    }
  }
  return knots[0].to;
}

// u grows with -phi, so that the map is not mirrored on the face: the face looks toward -z and
// the scenes show it turned half a turn about y.
std::int32_t u_of(std::int64_t phi) {
  static const Knot stretch[] = {{0, 0}, {turns(28125, 360000), 60}, {turns(50, 360), 107}, {kTurn / 2, 256}};
  const std::int64_t h = through(stretch, 4, phi < 0 ? -phi : phi);
  const std::int64_t u = 256 - (phi < 0 ? -h : h);
  return static_cast<std::int32_t>(u % 512);
}

std::int32_t v_of(std::int64_t s) {
  static const Knot rows[] = {{0, 0},   {kOne * 425 / 1000, 160}, {kOne * 475 / 1000, 180}, {kOne * 62 / 100, 246},
                              {kOne * 65 / 100, 256}, {kOne * 77 / 100, 316}, {kOne * 86 / 100, 390}, {kOne, 511}};
  return static_cast<std::int32_t>(through(rows, 8, s));
}

// Rounds the square eye openings: on the opening's rim of 4 x 4 vertices the corners move a
// quarter of a cell inward and the others a quarter of a cell outward.
void round_opening(int m, int j, std::int64_t& s, std::int64_t& phi) {
  const std::int64_t column = turns(1, kColumns);
  const std::int64_t row = main_ring_s(5) - main_ring_s(4);
  auto shape_eye = [&](int j0) {
    if (m < 4 || m > 7 || j < j0 || j > j0 + 3) return;
    const bool top = m == 4, bottom = m == 7, left = j == j0, right = j == j0 + 3;
    const int sm = top ? 1 : bottom ? -1 : 0, sj = left ? 1 : right ? -1 : 0;  // toward the middle
    const bool corner = sm != 0 && sj != 0;
    const int sign = corner ? 1 : -1;
    s += sign * sm * row / 4;
    phi += sign * sj * column / 4;
  };
  shape_eye(12);
  shape_eye(17);
  // The nose narrows toward its top.
  if (m == 8 && (j == 15 || j == 17)) phi += (j == 15 ? column / 2 : -column / 2);
}

}  // namespace

Shape make_skull() {
  Shape skull;
  const int crown = skull.add_vertex(head_point(0, 0, Rim::none), {256, 0});
  std::vector<int> ring_first, ring_count;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t s = main_ring_s(0) * (k + 1) / 4;
    ring_first.push_back(static_cast<int>(skull.positions.size()));
    ring_count.push_back(kCrownRings[k]);
    for (int j = 0; j < kCrownRings[k]; ++j)
      skull.add_vertex(head_point(s, longitude(j, kCrownRings[k]), Rim::none),
                       {u_of(longitude(j, kCrownRings[k])), v_of(s)});
  }
  for (int m = 0; m < kMainRings; ++m) {
    ring_first.push_back(static_cast<int>(skull.positions.size()));
    ring_count.push_back(kColumns);
    for (int j = 0; j < kColumns; ++j) {
      std::int64_t s = main_ring_s(m);
      std::int64_t phi = longitude(j, kColumns);
      round_opening(m, j, s, phi);
      skull.add_vertex(head_point(s, phi, rim_of(m, j)), {u_of(phi), v_of(s)});
    }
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
