// forge's music: composes the three modules and writes them into the data folder.
#include <cstdio>
#include <string>

#include "music/mxm_writer.h"
#include "tools/forge/forge.h"
#include "tools/forge/modules/songs.h"

namespace forge {
namespace {

int write_module(const std::string& path, const music::MxmSong& song) {
  const music::MxmWriteResult written = music::write_mxm(song);
  // Empty bytes mean the song could not be built. This is checked before opening, because "wb"
  // would already have truncated an existing file.
  if (written.bytes.empty()) {
    std::fprintf(stderr, "forge: %s: %s\n", path.c_str(), written.error.c_str());
    return 1;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "forge: cannot write %s\n", path.c_str());
    return 1;
  }
  const bool complete = std::fwrite(written.bytes.data(), 1, written.bytes.size(), file) == written.bytes.size();
  // Closed even after a short write; closing also flushes buffered data, so a full disk may only
  // show up here.
  const bool closed = std::fclose(file) == 0;
  if (!complete || !closed) {
    std::fprintf(stderr, "forge: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Stops at the first failure and returns its code, leaving modules already written in place. The
// folder must exist, since fopen does not create it.
int make_modules(const std::string& out_dir) {
  if (int failed = write_module(out_dir + "/morceau1.mxm", modules::morceau1())) return failed;
  if (int failed = write_module(out_dir + "/morceau2.mxm", modules::morceau2())) return failed;
  return write_module(out_dir + "/codasong.mxm", modules::codasong());
}

}  // namespace forge
