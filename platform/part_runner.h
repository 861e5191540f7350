// Work split into parts that may run at the same time, each part writing only memory of its own:
// the machine offers a runner, the engine draws a frame's rows and the display copies a frame in
// parts through it. Which thread runs a part never changes what the part writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// Frames at least this wide are drawn and copied in parts; smaller ones cost less than waking
// the workers does.
inline constexpr int parts_from_width = 800;

// A frame in parts is cut into this many bands (of rows to draw, of bytes to copy) a lane: enough
// that a lane slowed by the machine leaves its last bands to the others, few enough that a band's
// share of the work stays large beside what taking it costs. The frame's copies and its drawing
// cut it alike, so that where a runner gives a part to the same thread run after run, each thread
// finds its bands in its own cache.
inline constexpr int bands_per_lane = 4;

class PartRunner {
 public:
  using Task = void (*)(void* context, int part);
  virtual ~PartRunner() = default;
  // How many parts can run at once: the number to split work into.
  virtual int lanes() const = 0;
  // Runs task(context, part) for every part 0..parts-1 and returns when all have finished. Called
  // from one thread at a time.
  virtual void run(int parts, Task task, void* context) = 0;
};

// Every part in turn on the calling thread: the machine's runner where the host has no workers.
class SerialRunner final : public PartRunner {
 public:
  int lanes() const override { return 1; }
  void run(int parts, Task task, void* context) override {
    for (int part = 0; part < parts; ++part) task(context, part);
  }
};

// run() with any callable taking the part number.
template <typename F>
void run_parts(PartRunner& runner, int parts, F& f) {
  runner.run(parts, [](void* context, int part) { (*static_cast<F*>(context))(part); }, &f);
}

// memcpy of `bytes` bytes in bands_per_lane contiguous parts a lane, each a whole number of 64-byte
// lines long, so that on an aligned buffer no two parts write one cache line.
inline void copy_in_parts(PartRunner& runner, std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
  if (bytes == 0) return;  // the buffers may then be null, which memcpy may not be given
  const int lanes = runner.lanes();
  if (lanes <= 1) {
    std::memcpy(to, from, bytes);
    return;
  }
  const int parts = lanes * bands_per_lane;
  const std::size_t count = static_cast<std::size_t>(parts);
  const std::size_t share = ((bytes + count - 1) / count + 63) & ~std::size_t{63};  // parts * share >= bytes
  auto copy_part = [&](int part) {
    const std::size_t begin = std::min(bytes, share * static_cast<std::size_t>(part));
    const std::size_t end = std::min(bytes, begin + share);
    std::memcpy(to + begin, from + begin, end - begin);
  };
  run_parts(runner, parts, copy_part);
}

}  // namespace platform
