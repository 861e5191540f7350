// The sound card's output on the default SDL audio device, queued as it is made and played a
// fixed latency behind the card. Both real-time hosts use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class AudioQueue {
 public:
  AudioQueue() = default;
  AudioQueue(const AudioQueue&) = delete;
  AudioQueue& operator=(const AudioQueue&) = delete;
  ~AudioQueue() { close(); }

  // Opens the device at the card's output rate and starts it on the latency's silence. Without a
  // device it says so once on standard error, as `program`, and the queue stays closed.
  void open(const std::string& program);
  bool is_open() const { return device_ != 0; }
  // Queues 16-bit stereo frames. The device's clock and ours drift apart slowly, so when its
  // queue has run dry or grown long it starts again from the latency.
  void queue(const std::vector<std::int16_t>& frames);
  // Frames still waiting to be played.
  std::uint32_t queued_frames() const;
  // Closes the device; the owner calls it before SDL_Quit.
  void close();

 private:
  void start();
  unsigned device_ = 0;
};

}  // namespace platform
