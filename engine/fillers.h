// The four triangle fillers, the bump one in two forms. They share one scan conversion
// (scan_convert.h): the triangle is split at its middle corner, both halves are walked outward from
// the middle row, the long edge carries the values, and every span starts on the long edge with
// gradients fixed for the whole triangle.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

// One triangle corner as the draw loop hands it over: screen position and two coordinate pairs.
struct FillVertex {
  std::int16_t row = 0, column = 0;           // screen pixels, rows growing downward
  std::int16_t first_u = 0, first_v = 0;      // pair 1 (the shade for fill_gouraud)
  std::int16_t second_u = 0, second_v = 0;    // pair 2
};

// Where fillers draw: width x height palette indices, row stride = width. A filler writes only
// the rows the target owns, first_row up to end_row: with targets that share the rows out, each
// pixel is written as if one target owned them all.
struct FillTarget {
  std::uint8_t* pixels = nullptr;
  std::uint16_t width = 0, height = 0;
  std::int32_t right_bound = 0;  // 16.16: (width - 1) << 16
  int first_row = 0, end_row = std::numeric_limits<int>::max();
};

// A triangle made ready to draw: its division and corner work done once, so that every part of a
// frame drawn in parts walks its own rows from the same plan. The values are a filler's (at most
// four; one with fewer uses the first ones), in 16.16 and wrapping like the edges.
inline constexpr int triangle_plan_values = 4;
struct TrianglePlan {
  int first_row = 1, last_row = 0;     // the rows it draws, on the screen or not (none by default)
  int middle_row = 0;
  int upper_rows = 0, lower_rows = 0;  // rows drawn from the middle row up, and from it down
  int direction = 1;                   // of every span: +1 or -1
  std::uint32_t start_long = 0, start_short = 0;  // both edges' columns at the middle row
  std::uint32_t column_step = 0;                  // the long edge's, a row up
  std::uint32_t upper_step = 0, lower_step = 0;   // the short edges', away from the middle row
  std::array<std::uint32_t, triangle_plan_values> start_values{};  // on the long edge at the middle row
  std::array<std::uint32_t, triangle_plan_values> value_steps{};   // on the long edge, a row up
  std::array<std::uint32_t, triangle_plan_values> gradients{};     // a pixel on in the drawing direction
};

// Whether a triangle is left out before any arithmetic: when no corner's column, or no corner's
// row, lies on the screen. Coordinates compare as unsigned 16-bit, so a negative one counts as
// beyond the far side. Written without branches, as the draw loop tests every front face with it.
constexpr bool misses_screen(const FillTarget& target, const std::array<std::int16_t, 3>& rows,
                             const std::array<std::int16_t, 3>& columns) {
  // 1 or 0, so that the tests combine with plain bit operations.
  auto on = [](std::int16_t v, int limit) { return static_cast<int>(static_cast<std::uint16_t>(v) < limit); };
  const int some_column = on(columns[0], target.width) | on(columns[1], target.width) | on(columns[2], target.width);
  const int some_row = on(rows[0], target.height) | on(rows[1], target.height) | on(rows[2], target.height);
  return (some_column & some_row) == 0;
}

// The maps a face is drawn with (512x512 bytes each).
struct FillMaps {
  const std::uint8_t* texture = nullptr;
  const std::uint8_t* light_map = nullptr;
  const std::uint8_t* bump_column_map = nullptr;
  const std::uint8_t* bump_row_map = nullptr;
};

// Each filler also in two steps, for a triangle that several parts draw: plan_fill works out its
// plan once (false when it draws nothing), then every part draws its own rows from the plan with
// the filler's draw_planned_* (the bump texels' triangle plans as the bump filler's).
enum class FillerKind { gouraud, textured, lit_textured, bump_textured };
bool plan_fill(FillerKind kind, const FillTarget& target, const FillVertex& a, const FillVertex& b,
               const FillVertex& c, TrianglePlan& plan);
void draw_planned_gouraud(const FillTarget& target, const TrianglePlan& plan);
void draw_planned_textured(const FillTarget& target, const std::uint8_t* texture, const TrianglePlan& plan);
void draw_planned_lit_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan);
void draw_planned_bump_textured(const FillTarget& target, const FillMaps& maps, const TrianglePlan& plan);
void draw_planned_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                              const TrianglePlan& plan);
// Whether a planned triangle has a row among the target's.
constexpr bool touches_rows(const TrianglePlan& plan, const FillTarget& target) {
  return plan.first_row < target.end_row && target.first_row <= plan.last_row;
}

// Colour index = integer part of the shade interpolated from first_u.
void fill_gouraud(const FillTarget& target, const FillVertex& a, const FillVertex& b, const FillVertex& c);
// texture's texel at pair 1, unchanged.
void fill_textured(const FillTarget& target, const std::uint8_t* texture, const FillVertex& a, const FillVertex& b,
                   const FillVertex& c);
// light_map at pair 1 (environment) + texture at pair 2 (texture coordinates, seam-corrected in u).
void fill_lit_textured(const FillTarget& target, const FillMaps& maps, const FillVertex& a, const FillVertex& b,
                       const FillVertex& c);
// texture at pair 1 (seam-corrected in u and v) + light_map at pair 2 displaced by the bump maps.
void fill_bump_textured(const FillTarget& target, const FillMaps& maps, const FillVertex& a, const FillVertex& b,
                        const FillVertex& c);

// A texel of the bump filler packed into one word: the texture's byte in bits 0..7, the light
// sample's displacement (column offset + row offset * 512) from bit 14 up. The offsets are bytes,
// so the displacement needs at most 17 bits and the word loses nothing; a pixel then reads one
// word where it read three maps at the same index, and a light index held from bit 14 up takes
// the displacement with one addition, which wraps around the map by itself.
inline constexpr int bump_displacement_shift = 14;
constexpr std::uint32_t bump_texel(std::uint8_t texture, std::uint8_t column_offset, std::uint8_t row_offset) {
  return texture | ((column_offset + (static_cast<std::uint32_t>(row_offset) << 9)) << bump_displacement_shift);
}
// The map_bytes words of bump_texel for a texture and its two bump maps, texel by texel.
std::vector<std::uint32_t> pack_bump_texels(const std::uint8_t* texture, const std::uint8_t* column_map,
                                            const std::uint8_t* row_map);
// fill_bump_textured, with the texture and both bump maps read as map_bytes words of bump_texel.
void fill_bump_texels(const FillTarget& target, const std::uint32_t* texels, const std::uint8_t* light_map,
                      const FillVertex& a, const FillVertex& b, const FillVertex& c);

}  // namespace engine
