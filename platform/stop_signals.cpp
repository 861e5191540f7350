#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

// A signal handler can reach only static storage; this count is its one effect.
std::atomic<unsigned> stops_received{0};

extern "C" void on_stop_signal(int) { stops_received.fetch_add(1); }

}  // namespace

void install_stop_signals() {
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
}

bool stop_signal_received() { return stops_received.load() != 0; }

unsigned stop_signal_count() { return stops_received.load(); }

}  // namespace platform
