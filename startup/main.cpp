// The program: reads the command line, makes the host and runs the demo on it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/host_facts.h"
#include "platform/options.h"
#include "platform/sdl/desktop_host.h"
#include "platform/stop_signals.h"
#include "startup/program_entry.h"

namespace {

void run_demo(platform::Machine& machine) {
  startup::Demo demo(machine);
  startup::program_entry(demo);
}

int play(const platform::Options& options) {
  const platform::HostFacts facts = platform::read_host_facts();
  platform::install_stop_signals();
  try {
    if (options.headless) {
      platform::HeadlessHost host(options, facts);
      return host.run(run_demo);
    }
    platform::DesktopHost host(options, facts);
    return host.run(run_demo);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;  // the host could not start; it has said why
  }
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
    std::puts("zephyra 0.1.0");
    return 0;
  }
  if (!options.dump.empty()) {
    std::fprintf(stderr, "zephyra: no table named '%s' can be dumped yet\n", options.dump.c_str());
    return 2;
  }
  return play(options);
}
