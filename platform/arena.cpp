#include "platform/arena.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

Arena::Arena(std::uint32_t capacity)
    : capacity_(capacity),
      // Zeroed and reserved once; pages the demo never touches are never committed by the OS.
      memory_(static_cast<std::uint8_t*>(std::calloc(capacity_ == 0 ? 1 : capacity_, 1))) {
  if (!memory_) throw std::bad_alloc();
}

Allocation Arena::allocate(std::uint32_t bytes, std::string_view label) {
  const std::uint64_t rounded = (static_cast<std::uint64_t>(bytes) + arena_granule - 1) / arena_granule * arena_granule;
  if (rounded > largest_free()) return Allocation{nullptr, largest_free()};
  const auto size = static_cast<std::uint32_t>(rounded);
  std::uint8_t* block = memory_.get() + used_;
  // Blocks start zero-filled, as fresh DOS memory need not be, but a deterministic demo must.
  if (used_ < written_end_) std::memset(block, 0, std::min(size, written_end_ - used_));
  blocks_.push_back(ArenaBlock{used_, size, std::string(label)});
  used_ += size;
  written_end_ = std::max(written_end_, used_);
  return Allocation{block, largest_free()};
}

bool Arena::release_last() {
  if (blocks_.empty()) return false;
  used_ = blocks_.back().offset;
  blocks_.pop_back();
  return true;
}

std::string Arena::describe() const {
  std::string list;
  for (const ArenaBlock& b : blocks_) {
    if (!list.empty()) list += ',';
    list += b.label + ':' + std::to_string(b.bytes);
  }
  return list;
}

}  // namespace platform
