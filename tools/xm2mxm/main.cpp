// xm2mxm IN.xm OUT.mxm: converts a FastTracker 2 module into the player's module format.
// Exit codes: 0 converted, 1 the module could not be read, converted or written, 2 wrong usage.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "music/xm_convert.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << "usage: xm2mxm IN.xm OUT.mxm\n"
                 "Converts a FastTracker 2 extended module (versions 1.02 to 1.04) into an MXM module.\n"
                 "What it changes to make the samples fit the card's memory is said on standard error.\n";
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: xm2mxm IN.xm OUT.mxm\n";
    return 2;
  }
  const std::string in_name = argv[1];
  const std::string out_name = argv[2];
  std::ifstream in(in_name, std::ios::binary);
  if (!in) {
    std::cerr << "xm2mxm: " << in_name << ": cannot open\n";
    return 1;
  }
  const std::vector<std::uint8_t> xm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const music::MxmWriteResult result = music::xm_to_mxm(xm.data(), xm.size());
  if (!result.error.empty()) {
    std::cerr << "xm2mxm: " << in_name << ": " << result.error << "\n";
    return 1;
  }
  for (const std::string& note : result.notes) std::cerr << "xm2mxm: " << in_name << ": " << note << "\n";
  std::ofstream out(out_name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "xm2mxm: " << out_name << ": cannot write\n";
    std::remove(out_name.c_str());
    return 1;
  }
  return 0;
}
