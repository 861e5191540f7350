#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

// A signal handler can reach only static storage; this flag is its one effect.
std::atomic<bool> stop_received{false};

extern "C" void on_stop_signal(int) { stop_received.store(true); }

}  // namespace

void install_stop_signals() {
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
}

bool stop_signal_received() { return stop_received.load(); }

}  // namespace platform
