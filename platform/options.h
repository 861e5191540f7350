// The command line, in the conventional GNU style (--name VALUE or --name=VALUE).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

enum class Scaling { nearest, sharp };

struct Options {
  bool headless = false;
  int resolution = 0;  // 1..5 answers the start menu; 0: the user (or the headless default) picks
  bool sound = true;
  bool fullscreen = false;
  bool aspect_correction = true;  // show every mode at 4:3 (320x200, the text screen, 1280x1024 stretched)
  Scaling scaling = Scaling::nearest;
  std::optional<std::uint32_t> memory_bytes;  // emulate a machine with this much memory
  int threads = 0;  // threads drawing large frames; 0: the machine's cores, at most 8
  std::string data_dir;
  std::string keys;                  // "SECONDS:ACTION,..."
  std::optional<MachineTime> until;  // end through the normal shutdown at this machine time
  std::vector<MachineTime> shots;
  std::string shot_dir = ".";
  std::string wav;
  std::string video;
  std::string trace;
  std::string dump;  // write a table to standard output and exit
  bool echo_console = true;  // the demo's console output to standard output (tests keep it quiet)
  std::uint32_t sound_gain = 4096;  // the software card's output gain in 1/4096 (mxmplay's --gain)
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage_text();

// "12.5" -> machine time; false when the text is not a non-negative number of seconds.
bool parse_seconds(const std::string& text, MachineTime& out);

// The headless host's answer to the start menu when neither --resolution nor a click is given.
inline constexpr int headless_default_resolution = 1;

// The most --threads takes: past a few dozen, more threads only wait on each other.
inline constexpr int max_threads = 64;

}  // namespace platform
