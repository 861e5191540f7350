// The background, frame and screen buffers the frame benchmarks draw in: one block, each buffer
// on its own 4096-byte boundary, as the demo's arena blocks are. Left to the allocator, vectors
// of a frame's size came 16 bytes apart from a 4096-byte multiple once earlier ones had been freed
// (they then come from its heap instead of being mapped afresh), and the band-sized copies of the
// background and the present between buffers so placed ran several times slower on this
// processor: on four threads such frames took about twice their time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace engine_sets {

class FrameBuffers {
 public:
  explicit FrameBuffers(std::size_t bytes)
      : stride_((bytes + page - 1) / page * page), memory_(new (std::align_val_t{page}) std::uint8_t[3 * stride_]) {}
  // The bytes each buffer holds (the size asked for, rounded up to the boundary).
  std::size_t size() const { return stride_; }
  std::uint8_t* background() { return memory_.get(); }
  std::uint8_t* frame() { return memory_.get() + stride_; }
  std::uint8_t* screen() { return memory_.get() + 2 * stride_; }

 private:
  static constexpr std::size_t page = 4096;
  struct Free {
    void operator()(std::uint8_t* memory) const { ::operator delete[](memory, std::align_val_t{page}); }
  };
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[], Free> memory_;
};

}  // namespace engine_sets
