// Screenshots: what a snapshot of the screen shows, through its DAC, as a PNG file.
#pragma once

#include <ctime>
#include <string>

#include "platform/machine_core.h"
#include "platform/png_file.h"

namespace platform {

RgbImage snapshot_picture(const ScreenSnapshot& snapshot);
// The picture at the shape the window shows it (screen_aspect): one side grown by nearest
// neighbour, so no pixel is lost (320x200 becomes 320x240, 1280x1024 becomes 1365x1024).
RgbImage shaped_picture(const ScreenSnapshot& snapshot, bool aspect_correction);
// Writes "shot-<milliseconds>.png" into the folder; false with "PATH: reason" when it cannot.
bool save_shot(const ScreenSnapshot& snapshot, const std::string& folder, MachineTime at, std::string& error);
// A screenshot asked for at the keyboard: "shot-YYYYMMDD-HHMMSS-<milliseconds>.png", the local date
// and time and the machine time, so that shots of several runs neither collide nor mix up.
std::string dated_shot_name(const std::tm& local, MachineTime at);

}  // namespace platform
