// forge mesh-preview DIR: a PNG of every object from five directions, for looking at the
// shapes. The top row is lit (vertex normals, light from the upper left), the middle row is
// environment-mapped as the engine does it (the turned normal's x and y pick a texel of a
// radial light map, bright in the middle), the bottom row shows the texture coordinates as a
// chequer of 32-texel squares coloured by u. Faces are culled with
// the engine's own test, so a face wound the wrong way shows as a hole. A debugging aid only:
// nothing here reaches the demo's data, so plain floating point is fine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tools/forge/forge.h"
#include "tools/forge/mesh/normals.h"
#include "tools/forge/mesh/store.h"

namespace forge {
namespace {

constexpr int kCell = 300;
constexpr int kViews = 5;

struct V {
  double x, y, z;
};

// Turns about x, then y (the engine's order), by angles in degrees.
V turn(V p, double ax, double ay) {
  const double cx = std::cos(ax * M_PI / 180), sx = std::sin(ax * M_PI / 180);
  const double cy = std::cos(ay * M_PI / 180), sy = std::sin(ay * M_PI / 180);
  const V q{p.x, p.y * cx - p.z * sx, p.y * sx + p.z * cx};
  return {q.x * cy + q.z * sy, q.y, -q.x * sy + q.z * cy};
}

struct Image {
  int width, height;
  std::vector<std::uint8_t> rgb;
  std::vector<double> depth;
  Image(int w, int h) : width(w), height(h), rgb(w * h * 3, 24), depth(w * h, 1e30) {}
};

struct Corner {
  double col, row, depth, light, u, v, env_u, env_v;
};

enum class Row { lit, environment, texture };

void fill(Image& image, int ox, int oy, Corner a, Corner b, Corner c, Row row) {
  const double area = (b.col - a.col) * (c.row - a.row) - (c.col - a.col) * (b.row - a.row);
  if (area <= 0) return;  // the engine skips faces that are not clockwise on screen
  const int x0 = std::max(0, static_cast<int>(std::min({a.col, b.col, c.col})));
  const int x1 = std::min(kCell - 1, static_cast<int>(std::max({a.col, b.col, c.col})) + 1);
  const int y0 = std::max(0, static_cast<int>(std::min({a.row, b.row, c.row})));
  const int y1 = std::min(kCell - 1, static_cast<int>(std::max({a.row, b.row, c.row})) + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double wa = ((b.col - px) * (c.row - py) - (c.col - px) * (b.row - py)) / area;
      const double wb = ((c.col - px) * (a.row - py) - (a.col - px) * (c.row - py)) / area;
      const double wc = 1 - wa - wb;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      const double d = wa * a.depth + wb * b.depth + wc * c.depth;
      const int at = (oy + y) * image.width + ox + x;
      if (d >= image.depth[at]) continue;
      image.depth[at] = d;
      double r, g, bl;
      if (row == Row::environment) {
        const double eu = wa * a.env_u + wb * b.env_u + wc * c.env_u, ev = wa * a.env_v + wb * b.env_v + wc * c.env_v;
        const double l = std::max(0.0, 1 - std::sqrt(eu * eu + ev * ev));
        r = l * l, g = l * 0.9 + 0.05, bl = 0.3 + 0.7 * l;
      } else if (row == Row::texture) {
        const double u = wa * a.u + wb * b.u + wc * c.u, v = wa * a.v + wb * b.v + wc * c.v;
        const bool check = (static_cast<int>(std::floor(u / 32)) + static_cast<int>(std::floor(v / 32))) % 2 == 0;
        const double hue = std::fmod(u, 512) / 512;
        r = 0.5 + 0.5 * std::cos(2 * M_PI * hue);
        g = 0.5 + 0.5 * std::cos(2 * M_PI * (hue - 1.0 / 3));
        bl = 0.5 + 0.5 * std::cos(2 * M_PI * (hue - 2.0 / 3));
        const double k = check ? 1.0 : 0.45;
        r *= k, g *= k, bl *= k;
      } else {
        const double l = std::clamp(wa * a.light + wb * b.light + wc * c.light, 0.0, 1.0);
        r = 0.15 + 0.75 * l, g = 0.2 + 0.75 * l, bl = 0.3 + 0.7 * l;
      }
      image.rgb[at * 3 + 0] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 1.0) * 255);
      image.rgb[at * 3 + 1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 1.0) * 255);
      image.rgb[at * 3 + 2] = static_cast<std::uint8_t>(std::clamp(bl, 0.0, 1.0) * 255);
    }
  }
}

void draw(Image& image, int view, Row row, const mesh::Shape& shape, const std::vector<mesh::Vec3>& normals) {
  static const double kAngles[kViews][2] = {{0, 0}, {90, 0}, {0, 90}, {56.25, 180}, {25, 35}};
  const double ax = kAngles[view][0], ay = kAngles[view][1];
  std::vector<Corner> corners;
  for (std::size_t i = 0; i < shape.positions.size(); ++i) {
    const auto& p = shape.positions[i];
    const V q = turn({double(p.x), double(p.y), double(p.z)}, ax, ay);
    const auto& n = normals[i];
    const V m = turn({double(n.x) / 32700, double(n.y) / 32700, double(n.z) / 32700}, ax, ay);
    const double light = std::max(0.0, (-m.x - m.y + m.z) / std::sqrt(3.0));
    const double scale = (kCell / 2 - 8) / 16350.0;
    corners.push_back({kCell / 2 + q.x * scale, kCell / 2 + q.y * scale, -q.z, light, double(shape.tex[i].u),
                       double(shape.tex[i].v), m.x, m.y});
  }
  for (const auto& f : shape.faces) {
    Corner a = corners[f.a], b = corners[f.b], c = corners[f.c];
    // The seam correction of the texture fillers: across the seam, the small side gains 512.
    const double lo = std::min({a.u, b.u, c.u}), hi = std::max({a.u, b.u, c.u});
    if (hi - lo >= 400)
      for (Corner* k : {&a, &b, &c})
        if (k->u < 256) k->u += 512;
    fill(image, view * kCell, static_cast<int>(row) * kCell, a, b, c, row);
  }
}

}  // namespace

int make_mesh_preview(const std::string& out_dir) {
  const std::vector<mesh::Shape> objects = mesh::make_objects();
  for (std::size_t k = 0; k < objects.size(); ++k) {
    Image image(kViews * kCell, 3 * kCell);
    const std::vector<mesh::Vec3> normals = mesh::vertex_normals(objects[k]);
    for (int view = 0; view < kViews; ++view) {
      for (Row row : {Row::lit, Row::environment, Row::texture}) draw(image, view, row, objects[k], normals);
    }
    char name[64];
    std::snprintf(name, sizeof name, "/object_%02zu.png", k);
    std::string error;
    if (!platform::write_png(out_dir + name, platform::RgbImage{image.width, image.height, image.rgb}, error)) {
      std::fprintf(stderr, "forge: cannot write %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace forge
