#include "platform/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Xlib calls its handlers with no context of ours, so what they learn lives here.
std::atomic<bool> window_lost{false};
std::atomic<bool> other_error_told{false};

int on_error(Display*, XErrorEvent* error) {
  // Requests for the destroyed window fail with these; anything else is reported once and let be.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    window_lost = true;
  } else if (!other_error_told.exchange(true)) {
    std::fprintf(stderr, "zephyra: the X server refused a request (error %d, request %d); playing on\n",
                 error->error_code, error->request_code);
  }
  return 0;
}

int on_connection_error(Display*) {
  window_lost = true;
  return 0;
}

// Called where Xlib would exit: returning leaves the connection marked dead, and every later
// request on it returns at once.
void on_connection_exit(Display*, void*) {}

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);

}  // namespace

void catch_x11_errors() {
  // The library SDL is linked with; opening it again only finds it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  auto set_error = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  auto set_io_error = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_error) set_error(&on_error);
  if (set_io_error) set_io_error(&on_connection_error);
  dlclose(xlib);
}

void watch_x11_window(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  // Xlib 1.7 and later: without it a lost connection still ends the process, after our note.
  auto set_io_exit = reinterpret_cast<SetIOErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
  if (set_io_exit) set_io_exit(info.info.x11.display, &on_connection_exit, nullptr);
  dlclose(xlib);
}

bool x11_window_lost() { return window_lost; }

}  // namespace platform
