// SIGINT and SIGTERM ask the program to end through its normal shutdown.
#pragma once

namespace platform {

void install_stop_signals();
bool stop_signal_received();

}  // namespace platform
