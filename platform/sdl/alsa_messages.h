// The ALSA library prints its own lines on standard error while SDL looks for a sound device, many
// of them when there is none. While the device is opened they are held back: the host then says
// in its one line what happened.
#pragma once

namespace platform {

class QuietAlsa {
 public:
  // Loads the library SDL's audio driver will use (when it is installed) and silences it.
  QuietAlsa();
  // Gives the library its own messages back for anything later.
  ~QuietAlsa();
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  void* library_ = nullptr;
};

}  // namespace platform
