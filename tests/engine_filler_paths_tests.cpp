#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/filler_paths.h"
#include "engine/fillers.h"
#include "engine/math_tables.h"

namespace {

using namespace engine;

constexpr std::uint8_t untouched = 0xEE;
constexpr std::size_t guard = 70000;  // more than any span could overrun on these screens

// Random maps over the whole byte range (bump offsets too, so that every bit of a packed texel
// shows), and the texels packed from them.
struct Maps {
  std::vector<std::uint8_t> texture, light, columns, rows;
  std::vector<std::uint32_t> texels;
  explicit Maps(std::mt19937& random) {
    for (auto* map : {&texture, &light, &columns, &rows}) {
      map->resize(map_bytes);
      for (auto& byte : *map) byte = static_cast<std::uint8_t>(random());
    }
    texels = pack_bump_texels(texture.data(), columns.data(), rows.data());
  }
  FillMaps fill_maps() const { return {texture.data(), light.data(), columns.data(), rows.data()}; }
};

// One filler drawn through one form of the pixel loops.
struct FillerCase {
  const char* name;
  FillerKind kind;
  void (*draw)(const FillerPaths& paths, const FillTarget& target, const Maps& maps, const TrianglePlan& plan);
};

const FillerCase filler_cases[] = {
    {"gouraud", FillerKind::gouraud,
     [](const FillerPaths& p, const FillTarget& t, const Maps&, const TrianglePlan& plan) { p.gouraud(t, plan); }},
    {"textured", FillerKind::textured,
     [](const FillerPaths& p, const FillTarget& t, const Maps& m, const TrianglePlan& plan) {
       p.textured(t, m.texture.data(), plan);
     }},
    {"lit textured", FillerKind::lit_textured,
     [](const FillerPaths& p, const FillTarget& t, const Maps& m, const TrianglePlan& plan) {
       p.lit_textured(t, m.fill_maps(), plan);
     }},
    {"bump textured", FillerKind::bump_textured,
     [](const FillerPaths& p, const FillTarget& t, const Maps& m, const TrianglePlan& plan) {
       p.bump_textured(t, m.fill_maps(), plan);
     }},
    {"bump texels", FillerKind::bump_textured,
     [](const FillerPaths& p, const FillTarget& t, const Maps& m, const TrianglePlan& plan) {
       p.bump_texels(t, m.texels.data(), m.light.data(), plan);
     }},
};

// A frame with guard bytes on both sides.
struct Frame {
  int width, height;
  std::vector<std::uint8_t> bytes;
  Frame(int w, int h) : width(w), height(h), bytes(guard + static_cast<std::size_t>(w * h) + guard, untouched) {}
  FillTarget target() {
    return {bytes.data() + guard, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
            (width - 1) << 16};
  }
};

FillVertex corner(int row, int column, int u, int v, int u2, int v2) {
  return {static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), static_cast<std::int16_t>(u),
          static_cast<std::int16_t>(v), static_cast<std::int16_t>(u2), static_cast<std::int16_t>(v2)};
}

// Draws the triangle through both forms, each on a fresh frame, and compares every byte, the
// guards included. Returns the pixels drawn, to show that the triangles drew.
int expect_same_bytes(const FillerCase& filler, const FillerPaths& wide, const Maps& maps, int width, int height,
                      const FillVertex& a, const FillVertex& b, const FillVertex& c, int n) {
  Frame plain_frame(width, height), wide_frame(width, height);
  TrianglePlan plan;
  if (!plan_fill(filler.kind, plain_frame.target(), a, b, c, plan)) return 0;
  filler.draw(plain_filler_paths, plain_frame.target(), maps, plan);
  filler.draw(wide, wide_frame.target(), maps, plan);
  int drawn = 0;
  for (std::size_t i = 0; i < plain_frame.bytes.size(); ++i) {
    if (plain_frame.bytes[i] != wide_frame.bytes[i]) {
      ADD_FAILURE() << filler.name << ", triangle " << n << ": byte " << static_cast<long>(i) - static_cast<long>(guard)
                    << " of the frame is " << int{plain_frame.bytes[i]} << " in the plain form, "
                    << int{wide_frame.bytes[i]} << " in the " << wide.name << " form";
      return drawn;
    }
    drawn += plain_frame.bytes[i] != untouched;
  }
  return drawn;
}

// The wide form against the plain one, filler by filler: random triangles from a pixel to larger
// than the frame, across its edges, with coordinates far beyond both ends of the maps and values
// over the whole 16-bit range, so that the values wrap and every row, column and seam case occurs.
TEST(FillerPaths, TheWideFormDrawsRandomAndWildTrianglesWithThePlainFormsBytes) {
  const FillerPaths* wide = wide_filler_paths();
  if (!wide) GTEST_SKIP() << "this processor has no AVX2, or this build is not for x86-64: only the plain form runs";
  std::mt19937 random(515);
  const Maps maps(random);
  std::uniform_int_distribution<int> any16(-32768, 32767), position(-80, 240), coordinate(-700, 1300), near(-6, 6);
  for (const FillerCase& filler : filler_cases) {
    int drawn = 0;
    for (int n = 0; n < 400; ++n) {
      auto value = [&] { return n % 3 == 2 ? any16(random) : coordinate(random); };
      auto place = [&] { return n % 7 == 6 ? any16(random) : position(random); };
      auto pick = [&] { return corner(place(), place(), value(), value(), value(), value()); };
      FillVertex a = pick(), b = pick(), c = pick();
      if (n % 4 == 0) {  // a small triangle, all short runs
        b.row = static_cast<std::int16_t>(a.row + near(random));
        b.column = static_cast<std::int16_t>(a.column + near(random));
        c.row = static_cast<std::int16_t>(a.row + near(random));
        c.column = static_cast<std::int16_t>(a.column + near(random));
      }
      drawn += expect_same_bytes(filler, *wide, maps, 160, 100, a, b, c, n);
      if (HasFailure()) return;
    }
    EXPECT_GT(drawn, 400 * 1000) << filler.name;
  }
}

// Runs of every length from 1 to 42 pixels, drawn in both directions: right triangles whose rows
// grow by about a pixel a row from their top corner, and the same mirrored, so that the runs go
// right to left in one and left to right in the other; random values at the corners.
TEST(FillerPaths, TheWideFormWritesRunsOfEveryLengthInBothDirectionsWithThePlainFormsBytes) {
  const FillerPaths* wide = wide_filler_paths();
  if (!wide) GTEST_SKIP() << "this processor has no AVX2, or this build is not for x86-64: only the plain form runs";
  std::mt19937 random(808);
  const Maps maps(random);
  std::uniform_int_distribution<int> any16(-32768, 32767), coordinate(-700, 1300);
  for (const FillerCase& filler : filler_cases) {
    for (int trial = 0; trial < 40; ++trial) {
      auto value = [&] { return trial % 2 ? any16(random) : coordinate(random); };
      for (const bool mirrored : {false, true}) {
        const int long_column = mirrored ? 44 : 3, far_column = mirrored ? 3 : 44;
        const FillVertex top = corner(0, long_column, value(), value(), value(), value());
        const FillVertex bottom = corner(42, long_column, value(), value(), value(), value());
        const FillVertex far = corner(42, far_column, value(), value(), value(), value());
        const int drawn = expect_same_bytes(filler, *wide, maps, 48, 44, top, bottom, far, trial);
        if (HasFailure()) return;
        EXPECT_GT(drawn, 800) << filler.name;
      }
    }
  }
}

TEST(FillerPaths, DrawingTakesTheWideFormWhereThereIsOne) {
  const FillerPaths* wide = wide_filler_paths();
  EXPECT_EQ(&chosen_filler_paths(), wide ? wide : &plain_filler_paths) << chosen_filler_paths().name;
}

}  // namespace
