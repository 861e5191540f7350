// Water under a horizon: the canvas above it mirrored, broken up by waves that grow towards the
// viewer, and tinted by the sea's own colour.
#pragma once

#include <cstdint>

#include "tools/forge/pictures/image.h"

namespace forge::pictures {

// Rows from `horizon` down become the reflection; `clarity` (Q16) is how much of the mirrored
// picture shows through the tint.
void reflect_into_water(Canvas& canvas, int horizon, Rgb tint, std::int32_t clarity, std::uint32_t seed);

}  // namespace forge::pictures
