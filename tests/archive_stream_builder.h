// Hand-made packed streams for the archive tests: bits and bytes in the order the decoder takes
// them, written without the packer so that tests check the format itself, not the packer's idea
// of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace archive_test {

class StreamBuilder {
 public:
  StreamBuilder() { open_word(); }

  StreamBuilder& bits(std::initializer_list<int> values) {
    for (int v : values) bit(v);
    return *this;
  }
  StreamBuilder& bit(int value) {
    if (value != 0) bytes_[word_at_ + used_ / 8] |= static_cast<std::uint8_t>(1u << (used_ % 8));
    if (++used_ == 16) open_word();
    return *this;
  }
  StreamBuilder& byte(unsigned value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  StreamBuilder& literal(unsigned value) { return bit(1).byte(value); }
  // Two bytes from 2..256 back.
  StreamBuilder& near_pair(unsigned distance) { return bits({0, 0}).byte(256 - distance).bit(0); }
  StreamBuilder& end() { return bits({0, 0}).byte(0xFF).bits({0, 0}); }
  StreamBuilder& go_on() { return bits({0, 0}).byte(0xFF).bits({0, 1}); }

  // Where the control word being filled starts.
  std::size_t word_offset() const { return word_at_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void open_word() {
    word_at_ = bytes_.size();
    bytes_.push_back(0);
    bytes_.push_back(0);
    used_ = 0;
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t word_at_ = 0;
  int used_ = 0;
};

}  // namespace archive_test
