// xm2mxm IN.xm OUT.mxm: converts a FastTracker 2 module into the player's module format.
// Exit codes: 0 converted, 1 the module could not be read, converted or written, 2 wrong usage.
#include <iostream>
#include <string>
#include <vector>

#include "music/xm_convert.h"
#include "platform/user_file.h"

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
  std::vector<std::uint8_t> xm;
  std::string error;
  if (!platform::read_input_file(in_name, xm, error)) {
    std::cerr << "xm2mxm: " << in_name << ": " << error << "\n";
    return 1;
  }
  const music::MxmWriteResult result = music::xm_to_mxm(xm.data(), xm.size());
  if (!result.error.empty()) {
    std::cerr << "xm2mxm: " << in_name << ": " << result.error << "\n";
    return 1;
  }
  for (const std::string& note : result.notes) std::cerr << "xm2mxm: " << in_name << ": " << note << "\n";
  // A failed write leaves an existing OUT as it was; a device is written in place, never removed.
  if (!platform::write_output_file(out_name, result.bytes, error)) {
    std::cerr << "xm2mxm: cannot write " << error << "\n";
    return 1;
  }
  return 0;
}
