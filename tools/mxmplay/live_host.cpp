#include "tools/mxmplay/live_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/stop_signals.h"
#include "platform/wav_file.h"

namespace mxmplay {

namespace {

// The sound plays this far behind the card, room for a late tick or two.
constexpr std::uint32_t audio_latency_frames = 2048;
// The device's clock and ours drift apart slowly; past this much queued sound we start again.
constexpr std::uint32_t audio_queue_limit = platform::output_rate / 4;

}  // namespace

LiveHost::LiveHost(const platform::Options& options, const platform::HostFacts& facts)
    : MachineCore(options, facts), start_(Clock::now()) {}

LiveHost::~LiveHost() {
  if (audio_device_) SDL_CloseAudioDevice(audio_device_);
  SDL_Quit();
}

int LiveHost::run(const std::function<void(platform::Machine&)>& program) {
  int code = 0;
  try {
    program(*this);
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  } catch (const platform::StopRequest&) {
    code = 0;
  }
  restore_system_timer();
  // Let the queued sound play out rather than cut it off (bounded: a stalled device must not
  // keep the program from ending).
  if (audio_device_) {
    queue_sound();
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(1);
    while (SDL_GetQueuedAudioSize(audio_device_) > 0 && Clock::now() < give_up && !platform::stop_signal_received())
      SDL_Delay(10);
  }
  finish_trace(code);
  return code;
}

platform::MachineTime LiveHost::now() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  return static_cast<platform::MachineTime>(elapsed) * platform::pit_clock_hz / 1000000000ull;
}

void LiveHost::wait_until(platform::MachineTime t) {
  const platform::MachineTime wake = std::min(t, next_tick_);
  const std::uint64_t rest = wake % platform::pit_clock_hz;
  std::this_thread::sleep_until(start_ + std::chrono::seconds(wake / platform::pit_clock_hz) +
                                std::chrono::nanoseconds(rest * 1000000000ull / platform::pit_clock_hz));
  // Deadlines are absolute, so ticks never drift; a late one is caught up on the next wait.
  if (interrupts_enabled_ && now() >= next_tick_) {
    next_tick_ += timer_period();
    raise_timer_interrupt();
  }
  queue_sound();
  const bool until_passed = options_.until && now() >= *options_.until;
  if ((platform::stop_signal_received() || until_passed) && !stop_delivered_) {
    stop_delivered_ = true;
    throw platform::StopRequest{};
  }
}

void LiveHost::wait_retrace_start() {
  const platform::MachineTime t = now();
  std::uint64_t k = t * platform::retrace_hz / platform::pit_clock_hz;
  while (platform::retrace_edge(k) <= t) ++k;
  while (now() < platform::retrace_edge(k)) wait_until(platform::retrace_edge(k));
}

void LiveHost::idle() { wait_until(next_tick_); }

void LiveHost::busy_wait(std::uint32_t iterations) {
  const platform::MachineTime until = now() + platform::busy_wait_duration(iterations);
  while (now() < until) wait_until(until);
}

void LiveHost::open_audio() {
  audio_tried_ = true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(platform::output_rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued: the card's output goes to the device as it is made
  if (SDL_Init(SDL_INIT_AUDIO) == 0) audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device_ == 0) std::fprintf(stderr, "mxmplay: no sound device (%s); playing without sound\n", SDL_GetError());
  else start_audio();
}

void LiveHost::start_audio() {
  const std::vector<std::int16_t> silence(audio_latency_frames * 2, 0);
  SDL_QueueAudio(audio_device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(std::int16_t)));
  SDL_PauseAudioDevice(audio_device_, 0);
}

void LiveHost::queue_sound() {
  platform::EmulatedSoundCard* card = sound_card();
  if (!card) return;
  if (!audio_tried_) open_audio();
  pcm_.clear();
  card->take_output_until(now(), pcm_);
  if (audio_device_ == 0) return;
  const Uint32 queued = SDL_GetQueuedAudioSize(audio_device_) / 4;
  if (queued == 0 || queued > audio_queue_limit) {
    SDL_ClearQueuedAudio(audio_device_);
    start_audio();
  }
  SDL_QueueAudio(audio_device_, pcm_.data(), static_cast<Uint32>(pcm_.size() * sizeof(std::int16_t)));
}

}  // namespace mxmplay
