// The desktop and headless hosts' part runner: threads started once, fork-join for every run.
// Between runs a worker spins a little (the next frame's parts usually follow within
// microseconds), then sleeps until woken, so an idle demo costs no core.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/part_runner.h"

namespace platform {

// The default of --threads: the machine's cores, at most 8 (more would only wait on memory).
int default_thread_count();

class WorkerPool final : public PartRunner {
 public:
  // The calling thread is one of `threads`; the others start here. 0 or fewer: the default.
  explicit WorkerPool(int threads);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int lanes() const override { return threads_; }
  // Thread t (the caller is 0) runs parts t, t + lanes(), t + 2 * lanes(), ...
  void run(int parts, Task task, void* context) override;

 private:
  void work(int thread);
  void run_share(int thread) const;

  const int threads_;
  // What the current run does, written before generation_ moves on and read after.
  Task task_ = nullptr;
  void* context_ = nullptr;
  int parts_ = 0;
  std::atomic<std::uint32_t> generation_{0};  // one more for every run, and for the stop
  std::atomic<int> unfinished_{0};             // workers still inside the current run
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace platform
