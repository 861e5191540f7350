// Several flat outlines made into one object of separate extruded pieces.
#pragma once

#include <vector>

#include "tools/forge/mesh/extrude.h"

namespace forge::mesh {

// Scales the outlines together, each axis on its own, so that their largest |x| becomes
// extents[0] and their largest |z| extents[2]; then extrudes each piece to +-extents[1] and
// appends them in order, the caps with the given weight in the normals. The front caps (+y)
// are the outlines shrunk toward the origin to front_percent of their size (100: straight).
Shape extrude_pieces(const std::vector<Outline>& outlines, const Extents& extents, int cap_weight,
                     int front_percent = 100);

}  // namespace forge::mesh
