#include "platform/worker_pool.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// How long a wait spins before it sleeps: longer than the gap between the parts of one frame (a
// sort, a transform), so that only a frame's first run wakes sleeping workers, whose wake-up can
// take a good part of a millisecond on a virtual machine. A pause lasts anything from a few
// cycles to a hundred depending on the processor, so the spin is timed by the clock.
constexpr auto spin_time = std::chrono::microseconds(300);
constexpr int pauses_between_clock_reads = 64;

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits until `value` no longer holds `old`: spins first, then sleeps on it. Returns the new value.
template <typename T>
T wait_for_change(const std::atomic<T>& value, T old) {
  const auto spin_end = std::chrono::steady_clock::now() + spin_time;
  do {
    for (int i = 0; i < pauses_between_clock_reads; ++i) {
      const T now = value.load(std::memory_order_acquire);
      if (now != old) return now;
      spin_pause();
    }
  } while (std::chrono::steady_clock::now() < spin_end);
  T now;
  while ((now = value.load(std::memory_order_acquire)) == old) value.wait(old, std::memory_order_acquire);
  return now;
}

}  // namespace

int default_thread_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

namespace {

// The browser build has one thread and no way to start another: there every run is the caller's.
int usable_threads(int asked) {
#ifdef __EMSCRIPTEN__
  (void)asked;
  return 1;
#else
  return asked > 0 ? asked : default_thread_count();
#endif
}

}  // namespace

WorkerPool::WorkerPool(int threads) : threads_(usable_threads(threads)) {
  workers_.reserve(static_cast<std::size_t>(threads_ - 1));
  for (int t = 1; t < threads_; ++t) workers_.emplace_back([this, t] { work(t); });
}

WorkerPool::~WorkerPool() {
  stopping_.store(true, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool WorkerPool::take_part(std::uint32_t generation, int part) {
  std::atomic<std::uint32_t>& taken = taken_[static_cast<std::size_t>(part)];
  // A batch starts with its parts one generation behind it (run_batch), so a part is free only in
  // its own batch: a thread still holding an older generation finds every part at or past it.
  std::uint32_t last = taken.load(std::memory_order_relaxed);
  while (last == generation - 1)
    if (taken.compare_exchange_weak(last, generation, std::memory_order_acq_rel, std::memory_order_relaxed))
      return true;
  return false;
}

void WorkerPool::take_parts(std::uint32_t generation, int parts, int self) {
  auto run_part = [&](int part) {
    task_(context_, first_part_ + part);
    if (parts_done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) parts_done_.notify_one();
  };
  for (int part = self; part < parts; part += threads_)
    if (take_part(generation, part)) run_part(part);
  for (int part = 0; part < parts; ++part)
    if (take_part(generation, part)) run_part(part);
}

void WorkerPool::run(int parts, Task task, void* context) {
  if (threads_ == 1 || parts <= 1) {
    for (int part = 0; part < parts; ++part) task(context, part);
    return;
  }
  task_ = task;
  context_ = context;
  for (int first = 0; first < parts; first += max_parts_at_once)
    run_batch(first, std::min(max_parts_at_once, parts - first));
}

void WorkerPool::run_batch(int first_part, int parts) {
  first_part_ = first_part;
  parts_done_.store(0, std::memory_order_relaxed);
  const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
  for (int part = 0; part < parts; ++part)
    taken_[static_cast<std::size_t>(part)].store(generation - 1, std::memory_order_relaxed);
  batch_.store(std::uint64_t{generation} << 32 | static_cast<std::uint64_t>(parts), std::memory_order_release);
  generation_.store(generation, std::memory_order_release);
  generation_.notify_all();
  take_parts(generation, parts, 0);
  int done = parts_done_.load(std::memory_order_acquire);
  while (done != parts) done = wait_for_change(parts_done_, done);
}

void WorkerPool::work(int self) {
  std::uint32_t seen = 0;
  for (;;) {
    seen = wait_for_change(generation_, seen);
    if (stopping_.load(std::memory_order_acquire)) return;
    // The batch published last: a later one than the wake-up's is taken as well.
    const std::uint64_t batch = batch_.load(std::memory_order_acquire);
    take_parts(static_cast<std::uint32_t>(batch >> 32), static_cast<int>(batch & 0xFFFFFFFFu), self);
  }
}

}  // namespace platform
