// The contact sheet: every picture of a data folder on one PNG, through its own palette, with its
// name, so the whole set can be judged at a glance. Small pictures are shown twice their size.
#include <cstdio>
#include <string>
#include <vector>

#include "display/colorix.h"
#include "platform/png_file.h"
#include "tools/forge/forge.h"
#include "tools/forge/pictures/distance.h"
#include "tools/forge/pictures/font.h"
#include "tools/forge/pictures/pictures.h"

namespace forge {

namespace {

// The cell must hold margin, label and picture: a 512-row map needs 8 + 36 + 512 = 556 of the 560
// rows.
constexpr int cell_width = 672, cell_height = 560, label_height = 36, columns = 4;

struct Sheet {
  int width, height;
  std::vector<std::uint8_t> rgb;
  // Clips at the sheet's edges only, so a picture too large for its cell would run into the next
  // one.
  void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  }
};

// True means only that the file opened: a read error ends the loop just as end of file does, and
// draw_picture's size check catches the short result.
bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bytes.clear();
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

// 6-bit DAC level to 8 bits, as a VGA's output looks.
std::uint8_t eight_bit(std::uint8_t level) { return static_cast<std::uint8_t>(((level & 63) * 255 + 31) / 63); }

void draw_label(Sheet& sheet, const std::string& text, int x, int y) {
  using namespace pictures;
  TextLayout layout;
  layout.cap_height = 18 * 256;
  layout.tracking = 2 * 256;
  const std::vector<Segment> strokes = lay_out_text(text, 0, 24 * 256, layout);
  // The strokes are laid out relative to the label strip, not the sheet. The reach of 3 pixels
  // (768 units) exceeds 190 + 128 = 318, the distance at which the coverage below drops to zero.
  const DistanceField field(strokes, cell_width, label_height, 3);
  for (int ly = 0; ly < label_height; ++ly)
    for (int lx = 0; lx < cell_width; ++lx) {
      const std::int32_t c = stroke_coverage(field.at(lx, ly), 190);
      // Grey runs from 40 for the strip's background to 240 for full coverage.
      const std::uint8_t v = static_cast<std::uint8_t>(40 + (c * 200 >> 16));
      sheet.set(x + lx, y + ly, v, v, v);
    }
}

bool draw_picture(Sheet& sheet, const pictures::PictureSlot& slot, const std::string& dir, int x, int y) {
  std::vector<std::uint8_t> bytes;
  const std::size_t expected = display::colorix_file_bytes(static_cast<std::uint32_t>(slot.width),
                                                           static_cast<std::uint32_t>(slot.height));
  // The size check keeps the pixel reads below inside the buffer; longer files pass.
  const bool ok = read_file(dir + "/" + slot.name, bytes) && bytes.size() >= expected;
  // Labelled before the early return, so a missing picture still has its name in its cell.
  draw_label(sheet, ok ? slot.name : std::string(slot.name) + " MISSING", x, y);
  if (!ok) return false;
  // At the limit, 322 columns become 644, which with the 16-pixel margin still fit the 672-pixel
  // cell.
  const int zoom = slot.width <= 322 ? 2 : 1;
  for (int py = 0; py < slot.height * zoom; ++py)
    for (int px = 0; px < slot.width * zoom; ++px) {
      // Dividing by zoom repeats each source pixel in both directions.
      const std::uint8_t index = bytes[display::colorix_pixels_offset +
                                       static_cast<std::size_t>(py / zoom) * slot.width + px / zoom];
      const std::uint8_t* rgb = &bytes[display::colorix_palette_offset + index * 3u];
      sheet.set(x + px, y + label_height + py, eight_bit(rgb[0]), eight_bit(rgb[1]), eight_bit(rgb[2]));
    }
  return true;
}

}  // namespace

int make_contact_sheet(const std::string& data_dir, const std::string& out_png) {
  constexpr int count = static_cast<int>(std::size(pictures::picture_slots));
  // Rounds up so that a partly filled last row gets its space: 9 pictures would take 3 rows.
  const int rows = (count + columns - 1) / columns;
  Sheet sheet{cell_width * columns, cell_height * rows, {}};
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 24);
  int missing = 0;
  for (int i = 0; i < count; ++i) {
    const int x = (i % columns) * cell_width + 16, y = (i / columns) * cell_height + 8;
    if (!draw_picture(sheet, pictures::picture_slots[i], data_dir, x, y)) {
      std::fprintf(stderr, "forge: %s/%s is missing or too short\n", data_dir.c_str(), pictures::picture_slots[i].name);
      ++missing;
    }
  }
  std::string error;
  if (!platform::write_png(out_png, platform::RgbImage{sheet.width, sheet.height, sheet.rgb}, error)) {
    std::fprintf(stderr, "forge: cannot write %s\n", error.c_str());
    return 1;
  }
  // A missing picture fails the run even though the sheet has been written.
  return missing == 0 ? 0 : 1;
}

}  // namespace forge
