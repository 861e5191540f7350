#include "tools/forge/pictures/font.h"

#include <stdexcept>
#include <string>

#include "tools/forge/pictures/fixed.h"

namespace forge::pictures {

namespace {

// A glyph: its advance in grid units and its strokes. Commands: "M x y" lifts the pen to a point,
// "L x y" draws a line to a point, "A cx cy rx ry a0 a1" draws an elliptical arc from angle a0 to
// a1 in degrees (0 points right, 90 down, so a rising angle turns clockwise on screen); the arc
// leaves the pen at its end. y = 0 is the top of the capitals, y = 12 the baseline.
struct Glyph {
  char c;
  int advance;  // half grid units: the pen's width plus the gap of 3 units to the next letter
  const char* strokes;
};

constexpr Glyph glyphs[] = {
    {' ', 12, ""},
    {'A', 26, "M0 12 L5 0 L10 12 M1.9 7.5 L8.1 7.5"},
    {'B', 22, "M0 0 L0 12 L5.2 12 A5.2 9 3.3 3 90 -90 L0 6 M0 0 L4.8 0 A4.8 3 3 3 -90 90"},
    {'C', 24, "A5.5 6 5.5 6 -42 -318"},
    {'D', 24, "M0 0 L0 12 L3.8 12 A3.8 6 5.7 6 90 -90 L0 0"},
    {'E', 22, "M8.5 0 L0 0 L0 12 L8.5 12 M0 6 L7 6"},
    {'F', 21, "M8.5 0 L0 0 L0 12 M0 6 L7 6"},
    {'G', 25, "A5.5 6 5.5 6 -42 -360 L6 6"},
    {'H', 24, "M0 0 L0 12 M9 0 L9 12 M0 6 L9 6"},
    {'I', 6, "M0 0 L0 12"},
    {'J', 19, "M6.5 0 L6.5 8.8 A3.25 8.8 3.25 3.2 0 180"},
    {'K', 22, "M0 0 L0 12 M8.5 0 L0 7.5 M3.2 4.7 L9 12"},
    {'L', 19, "M0 0 L0 12 L8 12"},
    {'M', 28, "M0 12 L0 0 L5.5 9 L11 0 L11 12"},
    {'N', 24, "M0 12 L0 0 L9 12 L9 0"},
    {'O', 28, "A5.8 6 5.8 6 0 360"},
    {'P', 21, "M0 12 L0 0 L4.6 0 A4.6 3.3 3.4 3.3 -90 90 L0 6.6"},
    {'Q', 28, "A5.8 6 5.8 6 0 360 M7 8.4 L11.4 12.6"},
    {'R', 22, "M0 12 L0 0 L4.6 0 A4.6 3.3 3.4 3.3 -90 90 L0 6.6 M4.6 6.6 L8.8 12"},
    {'S', 22, "A4.4 3.1 4.2 3.1 -25 -270 A4.6 9 4.4 3 -90 155"},
    {'T', 22, "M0 0 L9.5 0 M4.75 0 L4.75 12"},
    {'U', 24, "M0 0 L0 7.5 A4.5 7.5 4.5 4.5 180 0 L9 0"},
    {'V', 25, "M0 0 L5 12 L10 0"},
    {'W', 32, "M0 0 L3.2 12 L6.8 2.5 L10.4 12 L13.6 0"},
    {'X', 23, "M0 0 L9.5 12 M9.5 0 L0 12"},
    {'Y', 24, "M0 0 L5 6.3 L10 0 M5 6.3 L5 12"},
    {'Z', 22, "M0.5 0 L9 0 L0 12 L9 12"},
    {'0', 23, "A4.5 6 4.5 6 0 360"},
    {'1', 14, "M0.8 2.6 L4 0 L4 12"},
    {'2', 22, "A4.4 4 4.4 4 -165 32 L0 12 L9 12"},
    {'3', 22, "A4.3 3 4.2 3 -160 90 M3.2 6 L4.5 6 A4.5 9 4.5 3 -90 160"},
    {'4', 22, "M7 12 L7 0 L0 8.4 L9.6 8.4"},
    {'5', 22, "M8.6 0 L1.2 0 L0.6 5.6 A4.5 8 4.5 4 -138 155"},
    {'6', 22, "A4.5 8 4.5 4 0 360 M0 8 A7.5 8 7.5 8 180 253"},
    {'7', 21, "M0 0 L9 0 L3 12"},
    {'8', 22, "A4.5 3.1 4 3.1 0 360 A4.5 9 4.5 3 0 360"},
    {'9', 22, "A4.5 4 4.5 4 0 360 M9 4 A1.5 4 7.5 8 0 73"},
    {'.', 8, "M0.5 11.6 L0.5 11.7"},
    {',', 8, "M0.8 11.4 L0 14"},
    {':', 8, "M0.5 4.5 L0.5 4.6 M0.5 11.6 L0.5 11.7"},
    {'-', 16, "M0 7 L5.5 7"},
    {'+', 20, "M0 7 L7 7 M3.5 3.5 L3.5 10.5"},
    {'!', 8, "M0.5 0 L0.5 8 M0.5 11.6 L0.5 11.7"},
    {'?', 19, "A3.6 3.3 3.6 3.3 -165 60 L3.6 8.2 M3.6 11.6 L3.6 11.7"},
    {'\'', 8, "M0.5 0 L0.5 3.5"},
    {'_', 22, "M0 12.6 L8 12.6"},
    {'/', 16, "M6 -0.5 L0 12.5"},
    {'(', 12, "A5 6 5 7.2 -125 -235"},
    {')', 12, "A-2 6 5 7.2 -55 55"},
    {'*', 16, "M3 1 L3 7 M0.4 2.5 L5.6 5.5 M5.6 2.5 L0.4 5.5"},
};

// Numbers in a stroke string are read in 1/256 grid unit, with a decimal fraction.
std::int64_t parse_number(const char*& s) {
  while (*s == ' ') ++s;
  bool negative = false;
  if (*s == '-') negative = true, ++s;
  std::int64_t whole = 0;
  while (*s >= '0' && *s <= '9') whole = whole * 10 + (*s++ - '0');
  std::int64_t frac = 0, scale = 1;
  if (*s == '.') {
    ++s;
    while (*s >= '0' && *s <= '9') frac = frac * 10 + (*s++ - '0'), scale *= 10;
  }
  const std::int64_t value = whole * 256 + (frac * 256 + scale / 2) / scale;
  return negative ? -value : value;
}

const Glyph* find_glyph(char c) {
  for (const Glyph& g : glyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Grid unit to pixel: one unit is a twelfth of the capital height.
struct Pen {
  const TextLayout& layout;
  std::int64_t origin_x, origin_y;
  std::vector<Segment>& out;
  std::int64_t x = 0, y = 0;  // current point, 1/256 grid unit

  std::int64_t to_px_x(std::int64_t gx, std::int64_t gy) const {
    const std::int64_t px = gx * layout.cap_height / (12 * 256);
    const std::int64_t lift = (12 * 256 - gy) * layout.cap_height / (12 * 256);  // height above baseline
    return origin_x + px + lift * layout.slant / one;
  }
  std::int64_t to_px_y(std::int64_t gy) const { return origin_y + (gy - 12 * 256) * layout.cap_height / (12 * 256); }

  void line_to(std::int64_t nx, std::int64_t ny) {
    out.push_back({to_px_x(x, y), to_px_y(y), to_px_x(nx, ny), to_px_y(ny)});
    x = nx, y = ny;
  }
};

void draw_glyph(const Glyph& g, Pen& pen) {
  const char* s = g.strokes;
  while (*s) {
    const char command = *s++;
    if (command == ' ') continue;
    if (command == 'M') {
      pen.x = parse_number(s);
      pen.y = parse_number(s);
    } else if (command == 'L') {
      const std::int64_t nx = parse_number(s);
      const std::int64_t ny = parse_number(s);
      pen.line_to(nx, ny);
    } else if (command == 'A') {
      const std::int64_t cx = parse_number(s), cy = parse_number(s);
      const std::int64_t rx = parse_number(s), ry = parse_number(s);
      const std::int64_t a0 = parse_number(s), a1 = parse_number(s);  // degrees, 1/256
      // One segment every 10 degrees or less: smooth at any size the pictures use.
      const std::int64_t sweep = a1 - a0;
      const std::int64_t steps = 1 + (sweep < 0 ? -sweep : sweep) / (10 * 256);
      auto point = [&](std::int64_t i, std::int64_t& px, std::int64_t& py) {
        const std::int64_t deg = a0 + sweep * i / steps;  // 1/256 degree
        const std::uint32_t turn = static_cast<std::uint32_t>(((deg * 65536) / (360 * 256)) & 0xFFFF);
        px = cx + rx * cos_q16(turn) / one;
        py = cy + ry * sin_q16(turn) / one;
      };
      std::int64_t px = 0, py = 0;
      point(0, px, py);
      pen.x = px, pen.y = py;
      for (std::int64_t i = 1; i <= steps; ++i) {
        point(i, px, py);
        pen.line_to(px, py);
      }
    }
  }
}

// Lowercase letters are small capitals: the capital's strokes at this share of its height.
constexpr std::int32_t small_caps_q16 = 51118;  // 0.78

struct Placed {
  const Glyph* glyph;
  std::int32_t cap_height;  // 1/256 pixel
};

Placed find_placed(char c, const TextLayout& layout) {
  if (c >= 'a' && c <= 'z')
    return {find_glyph(static_cast<char>(c - 'a' + 'A')), mul_q16(layout.cap_height, small_caps_q16)};
  return {find_glyph(c), layout.cap_height};
}

// A character the font lacks would silently vanish from a picture: refuse it instead.
Placed place(char c, const TextLayout& layout) {
  const Placed p = find_placed(c, layout);
  if (p.glyph == nullptr) throw std::invalid_argument(std::string("the font has no glyph for '") + c + "'");
  return p;
}

}  // namespace

std::int64_t text_width(std::string_view text, const TextLayout& layout) {
  std::int64_t width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Placed p = place(text[i], layout);
    // The last glyph counts its pen width, not its gap: the gap is 3 units for every glyph.
    const int halves = (i + 1 == text.size() && p.glyph->c != ' ') ? p.glyph->advance - 6 : p.glyph->advance;
    width += halves * p.cap_height / 24;
    if (i + 1 < text.size()) width += layout.tracking;
  }
  return width;
}

std::vector<Segment> lay_out_text(std::string_view text, std::int64_t x, std::int64_t y, const TextLayout& layout) {
  std::vector<Segment> out;
  std::int64_t cursor = x;
  for (char c : text) {
    const Placed p = place(c, layout);
    TextLayout sized = layout;
    sized.cap_height = p.cap_height;
    Pen pen{sized, cursor, y, out};
    draw_glyph(*p.glyph, pen);
    cursor += p.glyph->advance * p.cap_height / 24 + layout.tracking;
  }
  return out;
}

std::vector<Segment> lay_out_centred(std::string_view text, std::int64_t centre_x, std::int64_t y,
                                     const TextLayout& layout) {
  return lay_out_text(text, centre_x - text_width(text, layout) / 2, y, layout);
}

}  // namespace forge::pictures
