// The backdrop the text pages share: a night sky of deep blue with thin streams of wind-blown
// light, stars, and a darker rim that holds the eye in the middle.
#pragma once

#include <cstdint>

#include "tools/forge/pictures/image.h"

namespace forge::pictures {

void paint_page_backdrop(Canvas& canvas, std::uint32_t seed);

}  // namespace forge::pictures
