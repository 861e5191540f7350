#include "platform/sdl/audio_queue.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl/alsa_messages.h"
#include "platform/wav_file.h"

namespace platform {

namespace {

// The sound plays this far behind the card: room for a late tick or a host's ~8 ms steps.
constexpr std::uint32_t latency_frames = 2048;
// Past this much queued sound the device has fallen behind and the queue starts again.
constexpr std::uint32_t queue_limit = output_rate / 4;
constexpr std::uint32_t frame_bytes = 2 * sizeof(std::int16_t);

}  // namespace

void AudioQueue::close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void AudioQueue::open(const std::string& program) {
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(output_rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued: the card's output goes to the device as it is made
  {
    const QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device_ == 0)
    std::fprintf(stderr, "%s: no sound device (%s); playing without sound\n", program.c_str(), SDL_GetError());
  else
    start();
}

void AudioQueue::start() {
  const std::vector<std::int16_t> silence(latency_frames * 2, 0);
  SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(std::int16_t)));
  SDL_PauseAudioDevice(device_, 0);
}

void AudioQueue::queue(const std::vector<std::int16_t>& frames) {
  if (device_ == 0) return;
  const std::uint32_t queued = queued_frames();
  if (queued == 0 || queued > queue_limit) {
    SDL_ClearQueuedAudio(device_);
    start();
  }
  SDL_QueueAudio(device_, frames.data(), static_cast<Uint32>(frames.size() * sizeof(std::int16_t)));
}

std::uint32_t AudioQueue::queued_frames() const {
  return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_) / frame_bytes;
}

}  // namespace platform
