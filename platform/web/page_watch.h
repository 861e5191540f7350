// ?headless in a page: the deterministic host's run, shown on the canvas as fast as the browser
// can draw it.
#pragma once

#include "platform/headless/headless_host.h"

namespace platform::web {

// Shows the host's screen at most once per page frame and returns to the browser between them,
// so the page stays alive; under node it does nothing.
void watch_in_page(HeadlessHost& host);

}  // namespace platform::web
