// A page cannot start ffmpeg: --video is the native program's. Nothing is ever open here.
#include "platform/video_export.h"

namespace platform {

VideoExport::~VideoExport() = default;

bool VideoExport::start(const std::string&, ModeSize, std::string& error) {
  error = "--video is made by the native program (zephyra --headless --video FILE), not in a web page";
  return false;
}

void VideoExport::add_frame(const std::vector<std::uint8_t>&) {}
void VideoExport::add_sound(const std::int16_t*, std::size_t) {}
void VideoExport::add_silence(std::size_t) {}

bool VideoExport::finish(std::string& error) {
  error = "no video was started";
  return false;
}

}  // namespace platform
