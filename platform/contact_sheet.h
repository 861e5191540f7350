// A contact sheet: screenshots side by side, each scaled to the same 4:3 box at the shape its mode
// had on a monitor, with a caption under it in the 8x8 font. One row holds `columns` shots.
#pragma once

#include <string>
#include <vector>

#include "platform/png_file.h"

namespace platform {

struct SheetShot {
  RgbImage picture;
  std::string caption;  // one line, printable ASCII
};

struct SheetLayout {
  int columns = 0, rows = 0;
  int box_width = 0, box_height = 0;  // each picture's 4:3 box
  int caption_height = 0;
  int gap = 0;  // around and between the cells
  int width = 0, height = 0;
  // The top-left corner of shot i's box.
  int box_x(std::size_t i) const { return gap + static_cast<int>(i % static_cast<std::size_t>(columns)) * (box_width + gap); }
  int box_y(std::size_t i) const {
    return gap + static_cast<int>(i / static_cast<std::size_t>(columns)) * (box_height + caption_height + gap);
  }
};

SheetLayout sheet_layout(std::size_t shots, int columns, int box_width);
// Which of several shots for one cell to show: the first with enough light to look at, else the
// brightest. A fade or the black between two pages says nothing on a contact sheet.
std::size_t pick_visible(const std::vector<const RgbImage*>& candidates);
RgbImage contact_sheet(const std::vector<SheetShot>& shots, int columns, int box_width);

}  // namespace platform
