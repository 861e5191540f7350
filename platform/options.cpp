/*
 * Turns the command line into an options structure, or into one error message, and holds the help
 * text. Small parsers for whole numbers, memory sizes and times check the text and report failure
 * by returning false. The option parser looks each name up in one of two tables, for options
 * without and with a value, and runs the handler found there, which writes straight into the
 * result. Nothing here prints or exits; that is left to the caller, and no state outlives a call.
 */
#include "platform/options.h"

#include <cctype>
#include <functional>
#include <map>

namespace platform {

namespace {

// Accepts only decimal digits, so a sign, a space or an empty text is refused. On failure out
// keeps its old value.
bool parse_uint(const std::string& text, std::uint64_t limit, std::uint64_t& out) {
  // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the loop can't wrap
  // before the limit is checked. Leading zeros count towards the nineteen.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > limit) return false;
  out = value;
  return true;
}

// A memory size: a number of bytes, or with a K, M or G suffix (powers of 1024).
bool parse_bytes(std::string text, std::uint32_t& out) {
  std::uint64_t scale = 1;
  if (!text.empty()) {
    const char suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    // The suffix may be in either case. A lone "K" leaves an empty text, which parse_uint then
    // refuses.
    if (suffix == 'K' || suffix == 'M' || suffix == 'G') {
      scale = suffix == 'K' ? 1024u : suffix == 'M' ? (1u << 20) : (1u << 30);
      text.pop_back();
    }
  }
  std::uint64_t value = 0;
  // The number before scaling is at most 2^31 and the scale at most 2^30, so the 64-bit product
  // can't wrap. The largest size taken is 4294963200 bytes: "640K" gives 655360, while "4G" is
  // 4294967296 and is refused.
  if (!parse_uint(text, 1u << 31, value) || value * scale > 0xFFFFFFFFull - 4095) return false;
  out = static_cast<std::uint32_t>(value * scale);
  return true;
}

}  // namespace

// Reads seconds with up to six decimals into ticks of pit_clock_hz. Either side of the dot may be
// missing, so ".5" and "5." are valid, but "." and an empty text are not. A second dot lands in
// the fraction and fails there as a non-digit.
bool parse_seconds(const std::string& text, MachineTime& out) {
  const std::size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  std::uint64_t seconds = 0;
  if (!parse_uint(whole.empty() ? "0" : whole, 1000000, seconds)) return false;
  if (whole.empty() && fraction.empty()) return false;
  if (fraction.size() > 6) return false;
  std::uint64_t micros = 0;
  if (!fraction.empty() && !parse_uint(fraction, 999999, micros)) return false;
  // Scales the fraction to millionths by its length as text, so leading zeros keep their weight:
  // "25" becomes 250000 and "05" becomes 50000.
  for (std::size_t i = fraction.size(); i < 6; ++i) micros *= 10;
  // Rounded up, so that the instant maps back to the same milliseconds (shot names use them).
  out = seconds * pit_clock_hz + (micros * pit_clock_hz + 999999) / 1000000;
  return true;
}

namespace {

// "T1,T2,...": every item a time parse_seconds takes, appended to out.
bool parse_seconds_list(const std::string& text, std::vector<MachineTime>& out) {
  std::size_t start = 0;
  // The bound includes text.size() so that a trailing comma still yields one last, empty item,
  // which parse_seconds refuses. With "1,2" the items start at 0 and 2, and the missing second
  // comma ends the loop.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    MachineTime t = 0;
    if (!parse_seconds(item, t)) return false;
    // Times keep the order given, unsorted, and those read before a bad item stay in out.
    out.push_back(t);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}

}  // namespace

// The names and ranges here are written by hand and repeat what the tables in parse_options
// accept, so a change to one needs the same change in the other.
std::string usage_text() {
  return "Usage: zephyra [OPTION]...\n"
         "Play Zephyra, a demo by Cold Harbor (Q7 party, 1996).\n"
         "\n"
         "      --headless          play in virtual time, without window or sound device\n"
         "      --resolution N      answer the start menu with line N (1 320x200 .. 5 1280x1024)\n"
         "      --no-sound          play without the sound card\n"
         "      --fullscreen        start in fullscreen (Alt+Enter toggles it)\n"
         "      --scaling MODE      nearest (default) or sharp: whole-number nearest, then smooth\n"
         "      --no-aspect         show every mode with square pixels instead of at 4:3\n"
         "      --memory BYTES      emulate a machine with this much memory (K, M, G suffixes)\n"
         "      --threads N         draw frames of 800x600 and more on N threads (default: the\n"
         "                          machine's cores, at most 8; 1 draws on the demo's own thread)\n"
         "      --data DIR          read the data files from DIR instead of the built-in archive\n"
         "      --keys SCRIPT       scripted input: SECONDS:ACTION,... with ACTION one of esc,\n"
         "                          enter, f1..f5, y, n, space, move@X,Y, click@X,Y\n"
         "      --until SECONDS     end through the normal shutdown at that machine time\n"
         "      --shots T1,T2,...   save PNG screenshots at those machine times\n"
         "      --shot-dir DIR      folder for screenshots (default: the current folder)\n"
         "      --wav FILE          write the sound as 16-bit stereo 44100 Hz WAV\n"
         "      --video FILE        write the run as a video (needs ffmpeg)\n"
         "      --trace FILE        write one line per event\n"
         "      --dump NAME         write one of the demo's tables to standard output and exit\n"
         "      --help              show this help and exit\n"
         "      --version           show the version and exit\n"
         "\n"
         "Exit status:\n"
         "  0  a normal end, Escape, a closed window or a start-up refusal\n"
         "  1  a data file cannot be loaded, memory runs out, no window can be opened, the video\n"
         "     cannot be made, an output (--trace, --wav, --shots, --video) cannot be written, or\n"
         "     a headless run waits for input its --keys script can no longer give; a write that\n"
         "     fails during the run lets the demo play to its end first\n"
         "  2  a wrong command line\n";
}

// Expects the arguments without the program's name, which would be reported as an unexpected
// argument. An empty error in the result means the line was accepted.
ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  // The first fault is the one told; the rest are still read, so that --help anywhere wins.
  auto fail = [&](const std::string& message) {
    if (result.error.empty()) result.error = message;
  };

  using Flag = std::function<void()>;
  using Valued = std::function<bool(const std::string&)>;
  const std::map<std::string, Flag> flags = {
      {"--headless", [&] { o.headless = true; }},  {"--no-sound", [&] { o.sound = false; }},
      {"--fullscreen", [&] { o.fullscreen = true; }}, {"--no-aspect", [&] { o.aspect_correction = false; }},
      {"--help", [&] { o.help = true; }},          {"--version", [&] { o.version = true; }},
  };
  // A handler returns false to refuse its value, and the loop below words the message. When an
  // option is repeated the last value wins, except that --shots adds to the times already listed.
  const std::map<std::string, Valued> valued = {
      {"--resolution",
       [&](const std::string& v) {
         std::uint64_t n = 0;
         // The limit covers the upper end and n < 1 the lower, so 1 to 5 pass, and 0 and 6 are
         // refused.
         if (!parse_uint(v, 5, n) || n < 1) return false;
         o.resolution = static_cast<int>(n);
         return true;
       }},
      {"--scaling",
       [&](const std::string& v) {
         if (v == "nearest") o.scaling = Scaling::nearest;
         else if (v == "sharp") o.scaling = Scaling::sharp;
         else return false;
         return true;
       }},
      {"--memory",
       [&](const std::string& v) {
         std::uint32_t bytes = 0;
         if (!parse_bytes(v, bytes)) return false;
         o.memory_bytes = bytes;
         return true;
       }},
      {"--threads",
       [&](const std::string& v) {
         std::uint64_t n = 0;
         if (!parse_uint(v, max_threads, n) || n < 1) return false;
         o.threads = static_cast<int>(n);
         return true;
       }},
      {"--data", [&](const std::string& v) { o.data_dir = v; return !v.empty(); }},
      {"--keys", [&](const std::string& v) { o.keys = v; return true; }},
      {"--until",
       [&](const std::string& v) {
         MachineTime t = 0;
         if (!parse_seconds(v, t)) return false;
         o.until = t;
         return true;
       }},
      {"--shots", [&](const std::string& v) { return parse_seconds_list(v, o.shots); }},
      {"--shot-dir", [&](const std::string& v) { o.shot_dir = v; return !v.empty(); }},
      {"--wav", [&](const std::string& v) { o.wav = v; return !v.empty(); }},
      {"--video", [&](const std::string& v) { o.video = v; return !v.empty(); }},
      {"--trace", [&](const std::string& v) { o.trace = v; return !v.empty(); }},
      {"--dump", [&](const std::string& v) { o.dump = v; return !v.empty(); }},
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first equals sign only, so "--data=a=b" gives the value "a=b". "--wav=" counts
    // as having a value, an empty one, and doesn't take the next argument.
    if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (auto f = flags.find(name); f != flags.end()) {
      // A flag given a value, as in "--headless=1", is a fault and stays unset.
      if (value) fail("option '" + name + "' takes no value");
      else f->second();
      continue;
    }
    auto v = valued.find(name);
    if (v == valued.end()) {
      fail(name.rfind("-", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + name + "'");
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        fail("option '" + name + "' needs a value");
        break;
      }
      // Advancing i keeps the value from being read again as an option. It is taken as it stands,
      // even with leading dashes: after --wav, "--help" is a file name.
      value = args[++i];
    }
    if (!v->second(*value)) fail("invalid value '" + *value + "' for option '" + name + "'");
  }
  // As GNU programs do: help asked for is help given, whatever else the line holds.
  if (o.help) result.error.clear();
  return result;
}

}  // namespace platform
