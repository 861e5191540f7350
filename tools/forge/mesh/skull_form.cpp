#include "tools/forge/mesh/skull_form.h"

#include <algorithm>

#include "tools/forge/mesh/fixed_math.h"

namespace forge::mesh::skull {
namespace {

// An ellipsoid's field: 1 - |(p - centre) / semi-axes|^2 in 2.30, positive inside.
struct Blob {
  Vec3 centre, half;
};

constexpr std::int64_t kField = kOne;

std::int64_t field(const Blob& b, Vec3 p) {
  const std::int64_t dx = (p.x - b.centre.x) * 32768 / b.half.x;
  const std::int64_t dy = (p.y - b.centre.y) * 32768 / b.half.y;
  const std::int64_t dz = (p.z - b.centre.z) * 32768 / b.half.z;
  return kField - (dx * dx + dy * dy + dz * dz);
}

// The larger of two fields, rounded over a band of width k where they meet.
std::int64_t smooth_max(std::int64_t a, std::int64_t b, std::int64_t k) {
  const std::int64_t h = k - (a > b ? a - b : b - a);
  return std::max(a, b) + (h > 0 ? h / 4 * h / k : 0);
}

// The bone: what is added, then what is carved out of it.
const Blob kBone[] = {
    {{0, -2800, 2300}, {10000, 8600, 12000}},   // braincase
    {{-6400, -4800, 4500}, {3600, 3600, 5200}}, // its upper corners, which square it from behind
    {{6400, -4800, 4500}, {3600, 3600, 5200}},
    {{0, 1000, 7000}, {7600, 5000, 5500}},      // the back of the head, down to the neck
    {{-6200, 6000, 3200}, {1400, 2000, 1600}},  // the bumps behind the ears
    {{6200, 6000, 3200}, {1400, 2000, 1600}},
    {{0, -700, -6200}, {7600, 1500, 3200}},     // brow ridge
    {{0, 5200, -3200}, {6500, 5400, 6000}},     // face
    {{-6000, 3700, -4300}, {2500, 1700, 3800}}, // cheekbones
    {{6000, 3700, -4300}, {2500, 1700, 3800}},
    {{0, 9200, -4600}, {4800, 1700, 4200}},     // the arch of the upper teeth
    {{0, 12000, -3800}, {5000, 3300, 4000}},    // jaw and chin
    {{0, 9500, 1500}, {5000, 4000, 4500}},      // under the skull, between the jaw's branches, so
                                                // that the rays from below meet one smooth surface
    {{-5400, 9000, -1500}, {1200, 3000, 2200}},  // the jaw's branches up to the ears
    {{5400, 9000, -1500}, {1200, 3000, 2200}},
};
const Blob kHollows[] = {
    {{-kEyeX, kEyeY, -10200}, {2500, 2300, 3400}},  // eye sockets
    {{kEyeX, kEyeY, -10200}, {2500, 2300, 3400}},
    {{0, 5800, -10300}, {1300, 2000, 1900}},        // nose
    {{-10600, -1500, -3500}, {2200, 3500, 4000}},   // temples
    {{10600, -1500, -3500}, {2200, 3500, 4000}},
};

std::int64_t bone_field(Vec3 p) {
  std::int64_t f = field(kBone[0], p);
  for (std::size_t i = 1; i < std::size(kBone); ++i) f = smooth_max(f, field(kBone[i], p), kField / 4);
  for (const Blob& hollow : kHollows) f = -smooth_max(-f, field(hollow, p), kField / 6);
  return f;
}

const Vec3 kCentre{0, 1500, 1500};
constexpr std::int64_t kReach = 26000;  // farther than any bone from the centre
constexpr std::int64_t kStep = 200;

}  // namespace

std::int64_t rim_polar() { return turns(166, 360); }

Vec3 surface_point(std::int64_t polar, std::int64_t longitude) {
  const SinCos p = sin_cos(polar), l = sin_cos(longitude);
  const Vec3 dir{mul_one(p.sin, l.sin), -p.cos, -mul_one(p.sin, l.cos)};  // 2.30
  auto at = [&](std::int64_t t) {
    return Vec3{kCentre.x + mul_one(dir.x, t), kCentre.y + mul_one(dir.y, t), kCentre.z + mul_one(dir.z, t)};
  };
  // From outside inward to the first bone, then halve the last step down to one unit.
  std::int64_t outside = kReach, inside = kReach;
  while (inside > 0 && bone_field(at(inside)) <= 0) outside = inside, inside -= kStep;
  if (inside <= 0) return kCentre;
  while (outside - inside > 1) {
    const std::int64_t mid = (inside + outside) / 2;
    (bone_field(at(mid)) > 0 ? inside : outside) = mid;
  }
  return at(inside);
}

std::int32_t u_of(std::int64_t longitude) { return static_cast<std::int32_t>(256 - div_round(longitude * 512, kTurn)); }
std::int32_t v_of(std::int64_t polar) { return static_cast<std::int32_t>(div_round(polar * 511, rim_polar())); }
std::int64_t longitude_of(std::int32_t u) { return (256 - std::int64_t{u}) * kTurn / 512; }
std::int64_t polar_of(std::int32_t v) { return std::int64_t{v} * rim_polar() / 511; }

}  // namespace forge::mesh::skull
