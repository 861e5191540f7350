#include "platform/sdl/alsa_messages.h"

#include <dlfcn.h>

#include <cstdarg>
// After <cstdarg>: it names va_list without including it.
#include <alsa/error.h>

namespace platform {

namespace {

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

using SetHandler = int (*)(snd_lib_error_handler_t);

void set_handler(void* library, snd_lib_error_handler_t handler) {
  if (!library) return;
  // The library SDL opens by the same name is this one: its handler is the one set here.
  if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(handler);
}

}  // namespace

QuietAlsa::QuietAlsa() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
  set_handler(library_, &say_nothing);
}

QuietAlsa::~QuietAlsa() {
  set_handler(library_, nullptr);
  if (library_) dlclose(library_);
}

}  // namespace platform
