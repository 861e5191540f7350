#include "platform/arena.h"

#include <cstring>

namespace platform {

Arena::Arena(std::uint32_t capacity)
    : capacity_(capacity),
      // Reserved once; pages the demo never touches are never committed by the OS.
      memory_(new std::uint8_t[capacity_ == 0 ? 1 : capacity_]) {}

Allocation Arena::allocate(std::uint32_t bytes, std::string_view label) {
  const std::uint64_t rounded = (static_cast<std::uint64_t>(bytes) + arena_granule - 1) / arena_granule * arena_granule;
  if (rounded > largest_free()) return Allocation{nullptr, largest_free()};
  const auto size = static_cast<std::uint32_t>(rounded);
  std::uint8_t* block = memory_.get() + used_;
  // Blocks start zero-filled, as fresh DOS memory need not be, but a deterministic demo must.
  std::memset(block, 0, size);
  blocks_.push_back(ArenaBlock{used_, size, std::string(label)});
  used_ += size;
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
