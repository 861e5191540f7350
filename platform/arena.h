// The extender's block allocator: one last-in, first-out arena. Blocks are rounded up to 4096
// bytes and released strictly newest first.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace platform {

inline constexpr std::uint32_t arena_granule = 4096;
inline constexpr std::uint32_t default_arena_bytes = 64u << 20;

constexpr std::uint32_t round_to_granule(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + arena_granule - 1) / arena_granule * arena_granule);
}

struct ArenaBlock {
  std::uint32_t offset;
  std::uint32_t bytes;  // rounded size
  std::string label;
};

class Arena {
 public:
  explicit Arena(std::uint32_t capacity = default_arena_bytes);

  // A new block of at least `bytes` (rounded to 4096), zero-filled, or a refusal that reports
  // the largest free block.
  Allocation allocate(std::uint32_t bytes, std::string_view label);
  // False when no block is held (the caller treats that as a program fault).
  bool release_last();

  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t largest_free() const { return capacity_ - used_; }
  const std::vector<ArenaBlock>& blocks() const { return blocks_; }
  // "label:bytes,label:bytes,..." oldest first, for the trace's blocks line.
  std::string describe() const;

 private:
  struct Free {
    void operator()(std::uint8_t* memory) const { std::free(memory); }
  };
  std::uint32_t capacity_;
  std::uint32_t used_ = 0;
  // Past this offset no block has ever been handed out, so the memory is still the zeros it came
  // as: a new block is cleared only below it, and pages nobody writes are never touched at all
  // (a memory probe's block costs nothing).
  std::uint32_t written_end_ = 0;
  std::unique_ptr<std::uint8_t, Free> memory_;
  std::vector<ArenaBlock> blocks_;
};

}  // namespace platform
