// Lays screenshots out on one contact sheet:
//   make_sheet OUT.png COLUMNS BOX_WIDTH CHOICES PNG CAPTION [PNG CAPTION ...]
// Each cell gets CHOICES consecutive (PNG, CAPTION) pairs and shows the first one with something
// to see. scripts/preview.sh picks the shots and writes the captions.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/contact_sheet.h"

int main(int argc, char** argv) {
  const int choices = argc > 4 ? std::atoi(argv[4]) : 0;
  const int pairs = (argc - 5) / 2;
  if (argc < 7 || (argc - 5) % 2 != 0 || choices < 1 || pairs % choices != 0) {
    std::fprintf(stderr, "usage: make_sheet OUT.png COLUMNS BOX_WIDTH CHOICES PNG CAPTION [PNG CAPTION ...]\n"
                         "       (a whole number of CHOICES pairs for each cell)\n");
    return 2;
  }
  const int columns = std::atoi(argv[2]);
  const int box_width = std::atoi(argv[3]);
  if (columns < 1 || columns > 64 || box_width < 16 || box_width > 2048) {
    std::fprintf(stderr, "make_sheet: COLUMNS is 1 to 64 and BOX_WIDTH 16 to 2048\n");
    return 2;
  }
  std::vector<platform::SheetShot> shots;
  std::string error;
  for (int cell = 0; cell < pairs / choices; ++cell) {
    std::vector<platform::SheetShot> candidates(static_cast<std::size_t>(choices));
    std::vector<const platform::RgbImage*> pictures;
    for (int c = 0; c < choices; ++c) {
      const int arg = 5 + 2 * (cell * choices + c);
      platform::SheetShot& shot = candidates[static_cast<std::size_t>(c)];
      if (!platform::read_png(argv[arg], shot.picture, error)) {
        std::fprintf(stderr, "make_sheet: %s\n", error.c_str());
        return 1;
      }
      shot.caption = argv[arg + 1];
      pictures.push_back(&shot.picture);
    }
    shots.push_back(std::move(candidates[platform::pick_visible(pictures)]));
  }
  if (!platform::write_png(argv[1], platform::contact_sheet(shots, columns, box_width), error)) {
    std::fprintf(stderr, "make_sheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
