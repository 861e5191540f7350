// The packer's search for earlier copies of the bytes at a position, within the 8 KB window.
// Copies cost more bits the farther back they reach, so for every distance class of the format it
// reports the longest copy found within that class's reach.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::archive {

inline constexpr std::uint32_t window_bytes = 8192;
inline constexpr std::uint32_t min_long_copy = 3;
inline constexpr std::uint32_t max_copy = 272;
// Two-byte copies are coded with the short codes only, which reach 2 to 2304 bytes back.
inline constexpr std::uint32_t pair_reach = 2304;

// Reach of the long-copy distance classes; a class's code is shorter than the next one's.
inline constexpr std::array<std::uint32_t, 5> long_class_reach = {512, 1024, 2048, 4096, 8192};

struct CopyChoices {
  std::uint32_t pair_distance = 0;  // nearest two-byte copy (2..2304), 0 when none
  // Longest long copy reaching no farther than long_class_reach[c]: never shorter than the one of
  // a nearer class. length 0 when none.
  std::array<std::uint16_t, 5> length{};
  std::array<std::uint16_t, 5> distance{};
};

class MatchFinder {
 public:
  // chain_limit: the most earlier positions tried per search; runs and long matches end it early.
  MatchFinder(const std::uint8_t* data, std::size_t bytes, std::uint32_t chain_limit);

  // Searches at `position`, which every earlier position must have been inserted before.
  CopyChoices find(std::size_t position) const;
  void insert(std::size_t position);

 private:
  // A run of one byte value, three bytes or longer, kept by where it ends.
  struct RunEnd {
    std::uint32_t end;     // the first position after the run
    std::uint32_t length;
    std::int32_t earlier;  // the previous run of the same value, -1 for none
  };

  // Longest copy found so far, and where its distance class puts it.
  struct Search;
  void consider(Search& search, std::size_t distance, std::size_t length) const;
  void search_hash_chain(Search& search, std::size_t position) const;
  void search_runs(Search& search, std::size_t position, std::size_t run) const;

  static constexpr int hash_bits = 15;
  static constexpr std::size_t ring_mask = 2 * window_bytes - 1;

  std::uint32_t hash3(std::size_t position) const;
  unsigned pair_key(std::size_t position) const { return data_[position] | (data_[position + 1] << 8); }

  const std::uint8_t* data_;
  std::size_t bytes_;
  std::uint32_t chain_limit_;
  std::vector<std::int32_t> head_;         // newest position of each 3-byte hash, -1 for none
  std::vector<std::int32_t> previous_;     // ring: the older position of the same hash
  std::vector<std::int32_t> pair_newest_;  // per two-byte value: its two newest positions
  std::vector<std::int32_t> pair_older_;
  // Bytes equal to the first from each position on (at most max_copy + 1): a position that
  // starts a run finds its copies through the runs of its value instead of the hash chains,
  // which a long stretch of zeros would fill with useless entries.
  std::vector<std::uint16_t> run_ahead_;
  std::vector<RunEnd> runs_;
  std::array<std::int32_t, 256> newest_run_;
  std::size_t run_start_ = 0;  // of the run the inserted positions are in
};

}  // namespace platform::archive
