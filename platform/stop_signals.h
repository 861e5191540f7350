// SIGINT and SIGTERM ask the program to end through its normal shutdown.
#pragma once

namespace platform {

void install_stop_signals();
bool stop_signal_received();
// How many stop signals have come so far: a wait that the normal shutdown itself makes (the
// video's end) gives up when another one comes, so that a second Ctrl+C always ends the program.
unsigned stop_signal_count();

}  // namespace platform
