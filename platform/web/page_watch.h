// ?headless in a page: the deterministic host's run, shown on the canvas as fast as the browser
// can draw it.
#pragma once

#include <functional>

#include "platform/headless/headless_host.h"

namespace platform::web {

// Runs the program on the host, showing its screen at most once per page frame and returning to
// the browser between them so the page stays alive, and the last screen at the end. Under node
// it is the host's plain run.
int run_watched(HeadlessHost& host, const std::function<void(Machine&)>& program);

}  // namespace platform::web
