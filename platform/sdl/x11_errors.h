// Under X11 a window can vanish from outside: another client destroys it (`xdotool windowclose`)
// or the connection to the server breaks (the server stops, the client is killed off it). Xlib's
// own handlers then end the process at once with status 1. These handlers note that the window is
// lost instead, so that the host ends the demo through its normal shutdown, as a closed window does.
#pragma once

struct SDL_Window;

namespace platform {

// Installs the error handlers, before SDL starts its video: SDL keeps the handler it finds and
// puts it back when it stops, so these stay in place through the whole shutdown.
void catch_x11_errors();
// Lets the connection of SDL's window outlive a broken server, when SDL runs on X11.
void watch_x11_window(SDL_Window* window);
// Whether the window was destroyed, or the connection to its server lost, since.
bool x11_window_lost();

}  // namespace platform
