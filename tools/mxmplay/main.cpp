// mxmplay FILE: plays a music module through the sound device in real time, showing the order
// and row; mxmplay --wav OUT FILE renders it instead, in machine time, the same bytes every run.
// Both run the player on the 120 Hz scheduler with the software card, exactly as the demo does.
// Exit codes: 0 played, 1 the module could not be read, converted or was refused, 2 wrong usage.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gf1/card.h"
#include "platform/headless/headless_host.h"
#include "platform/options.h"
#include "platform/stop_signals.h"
#include "platform/user_file.h"
#include "tools/mxmplay/live_host.h"
#include "tools/mxmplay/module_file.h"
#include "tools/mxmplay/playback.h"

namespace {

// A song that never comes back to a row it played (an endless pattern loop) stops here.
constexpr platform::MachineTime longest_song = 20ull * 60 * platform::pit_clock_hz;

const char* const usage =
    "usage: mxmplay [--wav OUT] [--seconds N] [--gain DB] FILE\n"
    "Plays a music module (MXM, or an XM module converted on the way in) through the sound\n"
    "device, showing the order and row it plays.\n"
    "\n"
    "  --wav OUT     render to OUT (16-bit stereo 44100 Hz WAV) instead of playing; the render\n"
    "                runs in machine time and gives the same bytes every run\n"
    "  --seconds N   play or render N seconds, repeating the song as it repeats itself; without\n"
    "                it, to the end of the song (at most 20 minutes)\n"
    "  --gain DB     scale the card's output by DB decibels (-40 to 20) before it is rounded to\n"
    "                16 bits: a dense module that clips at the card's own level (0, the\n"
    "                default, as the demo plays) plays clean at -6 or lower\n"
    "  --help        show this help\n"
    "\n"
    "Exit status: 0 played, 1 the module could not be read or was refused, 2 wrong usage.\n";

struct Command {
  std::string file;
  std::string wav;
  platform::MachineTime length = 0;  // 0: to the end of the song
  std::uint32_t gain = platform::gf1::unity_gain;
  bool help = false;
  std::string error;  // empty when the command line is good
};

// Decibels as the card's gain in 1/4096.
bool parse_gain(const std::string& text, std::uint32_t& gain) {
  char* end = nullptr;
  const double db = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(db >= -40 && db <= 20)) return false;
  gain = static_cast<std::uint32_t>(std::lround(platform::gf1::unity_gain * std::pow(10.0, db / 20)));
  return true;
}

void set_option(Command& command, const std::string& name, const std::string& value) {
  if (name == "--wav") {
    command.wav = value;
    if (value.empty()) command.error = "--wav needs a file name";
  } else if (name == "--gain") {
    if (!parse_gain(value, command.gain)) command.error = "--gain: '" + value + "' is not a number of decibels from -40 to 20";
  } else if (!platform::parse_seconds(value, command.length) || command.length == 0) {
    command.error = "--seconds: '" + value + "' is not a number of seconds above 0";
  }
}

Command parse_command(const std::vector<std::string>& args) {
  Command command;
  for (std::size_t i = 0; i < args.size() && command.error.empty(); ++i) {
    std::string name = args[i];
    std::string value;
    bool has_value = false;
    if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    if (name == "--help" || name == "-h") {
      command.help = true;
    } else if (name == "--wav" || name == "--seconds" || name == "--gain") {
      if (!has_value && i + 1 == args.size()) {
        command.error = "option '" + name + "' needs a value";
        break;
      }
      set_option(command, name, has_value ? value : args[++i]);
    } else if (name.size() > 1 && name[0] == '-') {
      command.error = "unknown option '" + name + "'";
    } else if (command.file.empty()) {
      command.file = name;
    } else {
      command.error = "one module at a time ('" + name + "' is a second)";
    }
  }
  if (command.error.empty() && !command.help && command.file.empty()) command.error = "no module given";
  return command;
}

// The player's console line ("■ name: music module refused, ...") without its bullet.
std::string console_message(const std::string& console) {
  std::string text = console;
  const std::string bullet = "\xE2\x96\xA0 ";
  if (text.rfind(bullet, 0) == 0) text.erase(0, bullet.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// One line, written over at every row.
void show_position(const music::PlayerState& player) {
  std::printf("\rorder %3u of %u, row %3u ", player.current_order, player.song_length, player.row);
  std::fflush(stdout);
}

template <typename Host>
int play_on(Host& host, mxmplay::Playback& playback) {
  const int code = host.run([&](platform::Machine& machine) { mxmplay::play_module(machine, playback); });
  if (!host.output_faults().empty()) return 1;  // the caller names the file
  if (code != 0 || playback.refused) {
    const std::string message = console_message(host.console_output());
    std::fprintf(stderr, "mxmplay: %s\n", message.empty() ? "no sound card answers" : message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Command command = parse_command(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.error.empty()) {
    std::fprintf(stderr, "mxmplay: %s\nTry 'mxmplay --help' for more information.\n", command.error.c_str());
    return 2;
  }
  if (command.help) {
    std::fputs(usage, stdout);
    return 0;
  }
  mxmplay::ModuleFile file = mxmplay::read_module_file(command.file);
  if (!file.error.empty()) {
    std::fprintf(stderr, "mxmplay: %s: %s\n", command.file.c_str(), file.error.c_str());
    return 1;
  }
  for (const std::string& note : file.notes) std::fprintf(stderr, "mxmplay: %s: %s\n", command.file.c_str(), note.c_str());
  // The render goes to a file beside OUT and takes OUT's name once it is whole, so a module that
  // does not play leaves an existing OUT as it was; a device is written in place.
  platform::StagedOutput wav;
  std::string error;
  if (!command.wav.empty() && !wav.begin(command.wav, error)) {
    std::fprintf(stderr, "mxmplay: cannot write %s\n", error.c_str());
    return 1;
  }

  mxmplay::Playback playback;
  playback.module = std::move(file.bytes);
  playback.name = command.file;
  playback.stop_at_song_end = command.length == 0;
  platform::Options options;
  options.echo_console = false;  // the player's refusal goes to standard error, below
  options.until = command.length != 0 ? command.length : longest_song;
  options.wav = command.wav.empty() ? "" : wav.path();
  options.sound_gain = command.gain;
  // The card is announced the way the hosts announce it, whatever this shell's environment says.
  const platform::HostFacts facts;
  platform::install_stop_signals();
  try {
    if (!command.wav.empty()) {
      platform::HeadlessHost host(options, facts);
      const int code = play_on(host, playback);
      if (!host.output_faults().empty()) {
        std::fprintf(stderr, "mxmplay: cannot write %s: %s\n", command.wav.c_str(), host.wav_error().c_str());
        return 1;
      }
      if (code != 0) return code;
      if (!wav.commit(error)) {
        std::fprintf(stderr, "mxmplay: cannot write %s\n", error.c_str());
        return 1;
      }
      return 0;
    }
    mxmplay::LiveHost host(options, facts);
    bool shown = false;
    playback.on_row = [&](const music::PlayerState& player) {
      show_position(player);
      shown = true;
    };
    const int code = play_on(host, playback);
    if (shown) std::printf("\n");
    return code;
  } catch (const platform::ProgramExit& exit) {
    return exit.code;  // the host could not start; it has said why
  }
}
