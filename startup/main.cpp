// The program: reads the command line, makes the host and runs the demo on it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/palette_ops.h"
#include "display/picture_loading.h"
#include "engine/table_dump.h"
#include "platform/headless/headless_host.h"
#include "platform/host_facts.h"
#include "platform/options.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/page.h"
#include "platform/web/page_watch.h"
#include "platform/web/web_host.h"
#else
#include "platform/sdl/desktop_host.h"
#endif
#include "platform/stop_signals.h"
#include "scenes/path_tables.h"
#include "startup/program_entry.h"

namespace {

void run_demo(platform::Machine& machine) {
  startup::Demo demo(machine);
  startup::program_entry(demo);
}

// The run's code, after a line for each output asked for that could not be written.
int say_output_faults(const platform::MachineCore& host, int code) {
  for (const std::string& fault : host.output_faults()) std::fprintf(stderr, "zephyra: %s\n", fault.c_str());
  return code;
}

int play(const platform::Options& options) {
  const platform::HostFacts facts = platform::read_host_facts();
  platform::install_stop_signals();
  try {
    if (options.headless) {
      platform::HeadlessHost host(options, facts);
#ifdef __EMSCRIPTEN__
      return say_output_faults(host, platform::web::run_watched(host, run_demo));
#endif
      const int code = host.run(run_demo);
      return say_output_faults(host, code);
    }
#ifdef __EMSCRIPTEN__
    platform::WebHost host(options, facts);
#else
    platform::DesktopHost host(options, facts);
#endif
    const int code = host.run(run_demo);
    return say_output_faults(host, code);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;  // the host could not start; it has said why
  }
}

// --dump NAME: one of the demo's tables, as raw little-endian bytes on standard output.
int dump_table(const platform::Options& options) {
  std::optional<std::vector<std::uint8_t>> bytes = engine::table_bytes(options.dump);
  if (!bytes) bytes = scenes::path_dump_bytes(options.dump);
  if (!bytes && options.dump == "gradient_palette") {
    // It is written straight to the DAC: run it on a machine whose DAC starts all zero.
    platform::Options quiet = options;
    quiet.echo_console = false;
    platform::HeadlessHost host(quiet, platform::read_host_facts());
    const std::vector<std::uint8_t> zero(768, 0);
    host.dac_write(0, zero.data(), 256);
    display::gradient_palette(host);
    bytes.emplace(768);
    host.dac_read(0, bytes->data(), 256);
  }
  if (!bytes && (options.dump == "bump_column_map" || options.dump == "bump_row_map")) {
    // The bump maps are made from the relief picture, read as the demo reads it.
    platform::Options quiet = options;
    quiet.echo_console = false;
    platform::HeadlessHost host(quiet, platform::read_host_facts());
    const int code = host.run([&](platform::Machine& m) {
      const display::ColorixPicture map =
          display::load_picture(m, "map.scf", display::map_picture_width, display::map_picture_height);
      bytes = engine::bump_map_bytes(options.dump, map.pixels(), map.palette());
    });
    if (code != 0) {
      std::fputs(host.console_output().c_str(), stderr);
      return code;
    }
  }
  if (!bytes) {
    std::string names;
    auto add_name = [&names](std::string_view n) {
      if (!names.empty()) names += ", ";
      names += n;
    };
    for (std::string_view n : engine::table_names()) add_name(n);
    for (std::string_view n : scenes::path_dump_names()) add_name(n);
    add_name("gradient_palette");
    std::fprintf(stderr, "zephyra: --dump: no table named '%s' (there are: %s)\n", options.dump.c_str(), names.c_str());
    return 2;
  }
  // The bytes may sit in the buffer until the flush: a full device shows only there.
  if (std::fwrite(bytes->data(), 1, bytes->size(), stdout) == bytes->size() && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "zephyra: --dump %s: cannot write standard output: %s\n", options.dump.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::ParseResult parsed = platform::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "zephyra: %s\nTry 'zephyra --help' for more information.\n", parsed.error.c_str());
    return 2;
  }
  const platform::Options& options = parsed.options;
  if (options.help) {
    std::fputs(platform::usage_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs("zephyra " ZEPHYRA_VERSION "\n"
               "Copyright (C) 2026 The Zephyra developers.\n"
               "License Expat (MIT): <https://opensource.org/licenses/MIT>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               stdout);
    return 0;
  }
  if (!options.dump.empty()) return dump_table(options);
#ifdef __EMSCRIPTEN__
  platform::web::end_program(play(options));
#else
  return play(options);
#endif
}
