// The fillers' pixel loops in more than one form. Every form draws a planned triangle's rows with
// the same bytes; the plain one builds everywhere, the wide one only for x86-64 and runs only on
// processors with AVX2. The form is chosen once, at the first triangle; draw_planned_* draw wide
// triangles with it and narrow ones, whose rows are few pixels each, with the plain form.
#pragma once

#include <cstdint>

#include "engine/fillers.h"

namespace engine {

// One form: each filler's draw_planned_* in it.
struct FillerPaths {
  const char* name;
  void (*gouraud)(const FillTarget& target, const TrianglePlan& plan);
  void (*textured)(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan);
  void (*lit_textured)(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan);
  void (*bump_textured)(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan);
  void (*bump_texels)(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                      const TrianglePlan& plan);
};

// Four pixels' map indices at a time in generic vectors, then each pixel read and written alone.
extern const FillerPaths plain_filler_paths;

// Eight pixels' map indices at a time in AVX2 vectors, then each pixel read and written alone. Null
// where the build is not for x86-64 or the processor lacks AVX2.
const FillerPaths* wide_filler_paths();

// The form draw_planned_* draw wide triangles with: the wide one where there is one, else the
// plain one.
const FillerPaths& chosen_filler_paths();

}  // namespace engine
