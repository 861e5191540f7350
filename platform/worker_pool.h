// The desktop and headless hosts' part runner: threads started once, fork-join for every run.
// Between runs a worker spins a little (the next frame's parts usually follow within
// microseconds), then sleeps until woken, so an idle demo costs no core.
#pragma once

#include <array>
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
  // Each thread first takes the parts that fall to it (part p to thread p % threads, the caller
  // being thread 0), so that a run cut like the one before it finds its memory in the same
  // caches; then any part still untaken, so that a worker slow to wake (on a busy machine) delays
  // nothing: the others take its parts.
  void run(int parts, Task task, void* context) override;

  // Parts claimed in one batch; a run of more is made of several batches.
  static constexpr int max_parts_at_once = 64;

 private:
  void work(int self);
  void run_batch(int first_part, int parts);
  // Takes and runs parts of the batch `generation` (of `parts` parts) until none is left.
  void take_parts(std::uint32_t generation, int parts, int self);
  bool take_part(std::uint32_t generation, int part);

  const int threads_;
  // What the current batch does: written before its generation is published, read by a thread
  // only after it has taken one of the batch's parts, and so never while the caller writes them.
  Task task_ = nullptr;
  void* context_ = nullptr;
  int first_part_ = 0;
  // The batch's generation (high 32 bits) and part count (low bits) in one word, so that a thread
  // reads the count of the generation it takes parts for.
  std::atomic<std::uint64_t> batch_{0};
  // Per part, the generation of the batch that took it last: a part is taken by moving it on to
  // the batch's generation, which only one thread can do.
  std::array<std::atomic<std::uint32_t>, max_parts_at_once> taken_{};
  std::atomic<int> parts_done_{0};
  std::atomic<std::uint32_t> generation_{0};  // one more for every batch, and for the stop
  std::atomic<bool> stopping_{false};  // read by workers that may wake after a run has ended
  std::vector<std::thread> workers_;
};

}  // namespace platform
