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
  // Each part is taken by whichever thread comes for it first, the caller included, so a worker
  // that is slow to wake (on a busy machine) delays nothing: the others take its parts.
  void run(int parts, Task task, void* context) override;

 private:
  void work();
  // Takes and runs parts of the run `generation` until none is left.
  void take_parts(std::uint32_t generation);

  const int threads_;
  // What the current run does: written before its generation is published, read by a thread only
  // after it has taken one of the run's parts, and so never while the caller writes them.
  Task task_ = nullptr;
  void* context_ = nullptr;
  // The run's generation (high 32 bits), its part count (bits 16..31) and the next part to take
  // (bits 0..15), in one word, so that a thread takes a part of the run it saw or none.
  std::atomic<std::uint64_t> parts_to_take_{0};
  std::atomic<int> parts_done_{0};
  std::atomic<std::uint32_t> generation_{0};  // one more for every run, and for the stop
  std::atomic<bool> stopping_{false};  // read by workers that may wake after a run has ended
  std::vector<std::thread> workers_;
};

}  // namespace platform
