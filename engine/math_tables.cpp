#include "engine/math_tables.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/fixed.h"

namespace engine {

CosTable build_cos_table() {
  // Chebyshev's recurrence cos(n t) = 2 cos t cos((n-1) t) - cos((n-2) t), with 2 cos t held as
  // c[1] / 2^23; the product is 64-bit, only the low 32 bits of the shifted value are kept.
  std::array<std::int32_t, 1024> c{};
  c[0] = 0x01000000;
  c[1] = 0x00FFFEC4;
  for (std::size_t n = 2; n < c.size(); ++n) {
    const std::int64_t product = static_cast<std::int64_t>(c[n - 1]) * c[1];
    c[n] = sub32(wrap32(product >> 23), c[n - 2]);
  }
  CosTable table{};
  for (std::size_t n = 0; n < c.size(); ++n) table[n] = c[n] / 520;
  return table;
}

namespace {

// One algorithm at two widths: the stop test looks at x - y modulo 2^Bits, so a rising estimate
// (a huge difference) keeps the iteration going.
template <typename Word>
Word newton_root(Word n) {
  if (n == 0) return 0;
  Word y = static_cast<Word>(static_cast<Word>(n / n + n) / 2);
  Word x;
  do {
    x = y;
    y = static_cast<Word>(static_cast<Word>(n / x + x) / 2);
  } while (static_cast<Word>(x - y) > 1);
  return y;
}

}  // namespace

std::uint16_t isqrt16_newton(std::uint16_t n) {
  // Outside the domain: the first step's n + 1 wraps to 0 at 65535 and the next would divide by 0.
  if (n == 0xFFFF) return 255;
  return newton_root<std::uint16_t>(n);
}

// The per-vertex root reads a table of every 16-bit answer, made once from the iteration itself;
// roots are at most 255 (65534 gives 255 and 65535 is outside the domain), so a byte holds each.
const std::uint8_t* isqrt16_table() {
  static const std::vector<std::uint8_t> roots = [] {
    std::vector<std::uint8_t> table(65536);
    for (std::uint32_t i = 0; i < table.size(); ++i)
      table[i] = static_cast<std::uint8_t>(isqrt16_newton(static_cast<std::uint16_t>(i)));
    return table;
  }();
  return roots.data();
}
std::uint16_t isqrt16(std::uint16_t n) { return isqrt16_table()[n]; }
std::uint32_t isqrt32(std::uint32_t n) { return newton_root<std::uint32_t>(n); }

namespace {

// Half the distance from (centre, centre), through the 16-bit root: squares are summed at full
// width before the shift (257^2 alone does not fit in 16 bits).
std::uint16_t half_distance(int centre, int column, int row) {
  const int dc = centre - column, dr = centre - row;
  return isqrt16(static_cast<std::uint16_t>((dc * dc + dr * dr) >> 2));
}

}  // namespace

void build_radial_light_maps(std::uint8_t* low, std::uint8_t* high) {
  for (int r = 0; r < static_cast<int>(map_side); ++r) {
    for (int c = 0; c < static_cast<int>(map_side); ++c) {
      const int value = std::max(0, 127 - half_distance(254, c, r));
      low[r * map_side + c] = static_cast<std::uint8_t>(value);
      high[r * map_side + c] = static_cast<std::uint8_t>(value + 128);
    }
  }
}

void build_banded_light_map(std::uint8_t* map) {
  for (int r = 0; r < static_cast<int>(map_side); ++r) {
    for (int c = 0; c < static_cast<int>(map_side); ++c) {
      const int value = std::max(0, 125 - half_distance(256, c, r));
      map[r * map_side + c] = static_cast<std::uint8_t>(16 * (value / 9));
    }
  }
}

void compute_bump_maps(const std::uint8_t* texture, const std::uint8_t* base_colours, std::uint8_t* height,
                       std::uint8_t* column_map, std::uint8_t* row_map) {
  // Height is the brightness of the texel's colour: the length of its 6-bit (R, G, B), 0..109.
  for (std::uint32_t p = 0; p < map_bytes; ++p) {
    const std::uint8_t* rgb = base_colours + 3 * texture[p];
    const std::uint32_t sum = rgb[0] * rgb[0] + rgb[1] * rgb[1] + rgb[2] * rgb[2];
    height[p] = static_cast<std::uint8_t>(isqrt32(sum));
  }
  // The last row's differences downward look at the spare row, which is kept at zero.
  std::fill(height + map_bytes, height + height_map_bytes, std::uint8_t{0});
  for (std::uint32_t p = 0; p < map_bytes; ++p) {
    const int down = std::abs(height[p + map_side] - height[p]);
    // The last texel of a row compares with the first of the next row.
    const int right = std::abs(height[p + 1] - height[p]);
    column_map[p] = static_cast<std::uint8_t>(std::min(120, 6 * down + texture[p]));
    row_map[p] = static_cast<std::uint8_t>(std::min(120, 6 * right + texture[p]));
  }
}

}  // namespace engine
