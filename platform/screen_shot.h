// Screenshots: what a snapshot of the screen shows, through its DAC, as a PNG file.
#pragma once

#include <string>

#include "platform/machine_core.h"
#include "platform/png_file.h"

namespace platform {

RgbImage snapshot_picture(const ScreenSnapshot& snapshot);
// Writes "shot-<milliseconds>.png" into the folder; says on standard error when it cannot.
void save_shot(const ScreenSnapshot& snapshot, const std::string& folder, MachineTime at);

}  // namespace platform
