// The skull's form, shared by its mesh (object 7) and by the picture painted on it (skullmap):
// a solid made of blended ellipsoids (braincase, brow, face, cheekbones, jaw) with the eye
// sockets and the nose carved out, whose outer surface is found along rays from a centre inside
// the head. The mesh's vertices and every texel of the map are points of that one surface, so the
// painted teeth, sockets and sutures land where the shape has them.
//
// Upright frame, in stored units: y grows downward, the face looks toward -z, the origin is where
// the scene turns the skull; the eyes sit at (+-4000, 1500, -6500). A ray leaves the centre at a
// polar angle from straight up and a longitude round the vertical, 0 toward the face and growing
// toward +x.
//
// Texture coordinates are linear in both angles: u = 256 at the middle of the face, falling to 0
// half a turn toward +x and rising to 512 half a turn toward -x (so the map is not mirrored on
// the face the scene turns toward the viewer); v = 0 at the crown to 511 at the neck's rim.
#pragma once

#include <cstdint>

#include "tools/forge/mesh/shape.h"

namespace forge::mesh::skull {

// The polar angle of the neck's rim, where v reaches 511 (kTurn units).
std::int64_t rim_polar();

// The outer surface along the ray at (polar, longitude), kTurn units.
Vec3 surface_point(std::int64_t polar, std::int64_t longitude);

std::int32_t u_of(std::int64_t longitude);
std::int32_t v_of(std::int64_t polar);
std::int64_t longitude_of(std::int32_t u);  // the inverses, for painting texel by texel
std::int64_t polar_of(std::int32_t v);

// Landmarks the picture paints around (upright frame).
constexpr std::int64_t kEyeX = 4000, kEyeY = 1500;
constexpr std::int64_t kSocketHalfWidth = 2350, kSocketHalfHeight = 2150;
constexpr std::int64_t kUpperTeethTop = 8500, kTeethMeet = 9900, kLowerTeethBottom = 11100;

}  // namespace forge::mesh::skull
