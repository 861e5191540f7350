// Lays screenshots out on one contact sheet: make_sheet OUT.png COLUMNS BOX_WIDTH PNG CAPTION ...
// (scripts/preview.sh picks the shots and writes the captions).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/contact_sheet.h"

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 4) % 2 != 0) {
    std::fprintf(stderr, "usage: make_sheet OUT.png COLUMNS BOX_WIDTH PNG CAPTION [PNG CAPTION ...]\n");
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
  for (int i = 4; i + 1 < argc; i += 2) {
    platform::SheetShot shot;
    if (!platform::read_png(argv[i], shot.picture, error)) {
      std::fprintf(stderr, "make_sheet: %s\n", error.c_str());
      return 1;
    }
    shot.caption = argv[i + 1];
    shots.push_back(std::move(shot));
  }
  if (!platform::write_png(argv[1], platform::contact_sheet(shots, columns, box_width), error)) {
    std::fprintf(stderr, "make_sheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
