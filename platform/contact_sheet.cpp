/*
 * Turns a list of captioned pictures into one RGB image. The layout is computed first, from the
 * shot count alone, and fixes the sheet's size and each cell's corner; the sheet is then painted
 * back to front: background, black box, scaled picture, caption. Choosing among candidate shots is
 * a separate step that contact_sheet does not call, so a caller does it beforehand.
 */
#include "platform/contact_sheet.h"

#include <algorithm>

#include "platform/fonts.h"
#include "platform/video_canvas.h"

namespace platform {

namespace {

constexpr std::uint8_t background[3] = {18, 18, 26};
constexpr std::uint8_t caption_ink[3] = {220, 220, 230};
constexpr int caption_padding = 6;

// The rectangle is clipped to the image, so one partly or wholly outside is harmless here;
// draw_scaled has no such clipping.
void fill(RgbImage& image, int left, int top, int width, int height, const std::uint8_t* rgb) {
  for (int y = std::max(0, top); y < std::min(image.height, top + height); ++y)
    for (int x = std::max(0, left); x < std::min(image.width, left + width); ++x)
      std::copy(rgb, rgb + 3, &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3]);
}

// The picture scaled into a width x height rectangle, each output pixel the mean of the pixels
// under it, so that small thumbnails of busy frames do not shimmer.
void draw_scaled(RgbImage& sheet, const RgbImage& picture, int left, int top, int width, int height) {
  // The target rectangle must lie wholly inside the sheet, since pixels are written unchecked.
  for (int y = 0; y < height; ++y) {
    const int y0 = y * picture.height / height, y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
    for (int x = 0; x < width; ++x) {
      // When shrinking 320 columns to 160, x = 3 averages source columns 6 and 7. When enlarging,
      // the span could be empty, so the max keeps one column and count never reaches zero.
      const int x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += picture.rgb[(static_cast<std::size_t>(sy) * picture.width + sx) * 3 + c];
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      std::uint8_t* out = &sheet.rgb[(static_cast<std::size_t>(top + y) * sheet.width + left + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
}

void draw_text(RgbImage& sheet, const std::string& text, int left, int top, int max_width) {
  const BitmapFont& font = font_8x8();
  // Text too long for the box is cut at a whole glyph.
  const std::size_t fits = static_cast<std::size_t>(std::max(0, max_width / glyph_width));
  for (std::size_t i = 0; i < std::min(text.size(), fits); ++i) {
    const std::uint8_t* rows = font.glyph(static_cast<std::uint8_t>(text[i]));
    for (int r = 0; r < font.height; ++r)
      for (int c = 0; c < glyph_width; ++c)
        if (rows[r] & (0x80 >> c)) fill(sheet, left + static_cast<int>(i) * glyph_width + c, top + r, 1, 1, caption_ink);
  }
}

}  // namespace

std::size_t pick_visible(const std::vector<const RgbImage*>& candidates) {
  constexpr double enough_light = 12.0;  // mean of the three components, 0..255
  std::size_t brightest = 0;
  // Below any real mean, so an all-black first candidate still counts; ties keep the earlier one.
  double best = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::vector<std::uint8_t>& rgb = candidates[i]->rgb;
    std::uint64_t sum = 0;
    for (std::uint8_t c : rgb) sum += c;
    const double mean = rgb.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(rgb.size());
    if (mean >= enough_light) return i;
    if (mean > best) {
      best = mean;
      brightest = i;
    }
  }
  // Means of 3, 9 and 7 give index 1. An empty list gives 0, which the caller must not use as an
  // index.
  return brightest;
}

SheetLayout sheet_layout(std::size_t shots, int columns, int box_width) {
  SheetLayout l;
  l.columns = std::max(1, columns);
  // Rounds up: 5 shots in 3 columns take 2 rows.
  l.rows = static_cast<int>((shots + static_cast<std::size_t>(l.columns) - 1) / static_cast<std::size_t>(l.columns));
  l.box_width = box_width;
  l.box_height = box_width * 3 / 4;
  l.caption_height = font_8x8().height + 2 * caption_padding;
  l.gap = 8;
  // A sheet with fewer shots than columns is only as wide as its shots: 2 shots 160 wide give 8 +
  // 2 * 168 = 344.
  const int used_columns = static_cast<int>(std::min<std::size_t>(shots, static_cast<std::size_t>(l.columns)));
  l.width = l.gap + used_columns * (l.box_width + l.gap);
  l.height = l.gap + l.rows * (l.box_height + l.caption_height + l.gap);
  return l;
}

RgbImage contact_sheet(const std::vector<SheetShot>& shots, int columns, int box_width) {
  const SheetLayout l = sheet_layout(shots.size(), columns, box_width);
  RgbImage sheet{l.width, l.height, std::vector<std::uint8_t>(static_cast<std::size_t>(l.width) * l.height * 3)};
  fill(sheet, 0, 0, l.width, l.height, background);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const RgbImage& picture = shots[i].picture;
    const int x = l.box_x(i), y = l.box_y(i);
    const std::uint8_t black[3] = {0, 0, 0};
    fill(sheet, x, y, l.box_width, l.box_height, black);
    if (picture.width > 0 && picture.height > 0) {
      // The largest rectangle of the mode's screen shape inside the box.
      int aw = 0, ah = 0;
      screen_aspect(picture.width, picture.height, true, aw, ah);
      int w = l.box_width, h = l.box_height;
      // Cross-multiplied to compare shapes without fractions. In a 160x120 box, a 16:10 shape
      // gives 1600 against 1920, so the width stays and the height becomes 100, centred with 10
      // black rows above and below.
      if (static_cast<long long>(w) * ah > static_cast<long long>(h) * aw) w = h * aw / ah;
      else h = w * ah / aw;
      draw_scaled(sheet, picture, x + (l.box_width - w) / 2, y + (l.box_height - h) / 2, w, h);
    }
    draw_text(sheet, shots[i].caption, x, y + l.box_height + caption_padding, l.box_width);
  }
  return sheet;
}

}  // namespace platform
