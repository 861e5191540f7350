#include "platform/archive/match_finder.h"

#include <algorithm>

namespace platform::archive {

MatchFinder::MatchFinder(const std::uint8_t* data, std::size_t bytes, std::uint32_t chain_limit)
    : data_(data),
      bytes_(bytes),
      chain_limit_(chain_limit),
      head_(std::size_t{1} << hash_bits, -1),
      previous_(ring_mask + 1, -1),
      pair_newest_(65536, -1),
      pair_older_(65536, -1) {}

std::uint32_t MatchFinder::hash3(std::size_t position) const {
  const std::uint32_t three = data_[position] | (data_[position + 1] << 8) | (data_[position + 2] << 16);
  return (three * 2654435761u) >> (32 - hash_bits);
}

CopyChoices MatchFinder::find(std::size_t position) const {
  CopyChoices choices;
  if (position + 2 > bytes_) return choices;

  // A two-byte copy from one byte back has no short code, so the older of the two newest serves.
  const unsigned pair = pair_key(position);
  for (std::int32_t earlier : {pair_newest_[pair], pair_older_[pair]}) {
    if (earlier < 0) break;
    const std::size_t distance = position - static_cast<std::size_t>(earlier);
    if (distance > pair_reach) break;
    if (distance >= 2) {
      choices.pair_distance = static_cast<std::uint32_t>(distance);
      break;
    }
  }

  if (position + min_long_copy > bytes_) return choices;
  const std::size_t longest = std::min<std::size_t>(max_copy, bytes_ - position);
  const std::uint8_t* here = data_ + position;
  std::size_t best = min_long_copy - 1;
  std::uint32_t tries = 0;
  for (std::int32_t earlier = head_[hash3(position)]; earlier >= 0 && tries < chain_limit_;
       earlier = previous_[static_cast<std::size_t>(earlier) & ring_mask], ++tries) {
    const std::size_t distance = position - static_cast<std::size_t>(earlier);
    if (distance > window_bytes) break;
    const std::uint8_t* there = data_ + earlier;
    if (there[best] != here[best]) continue;  // cannot beat the best so far
    std::size_t length = 0;
    while (length < longest && there[length] == here[length]) ++length;
    if (length <= best) continue;
    best = length;
    const std::size_t c = static_cast<std::size_t>(
        std::lower_bound(long_class_reach.begin(), long_class_reach.end(), distance) - long_class_reach.begin());
    choices.length[c] = static_cast<std::uint16_t>(length);
    choices.distance[c] = static_cast<std::uint16_t>(distance);
    if (length == longest) break;
  }
  // The search went nearest first, so each class found only beats the nearer ones; a class with
  // nothing of its own takes the nearer class's copy.
  for (std::size_t c = 1; c < long_class_reach.size(); ++c) {
    if (choices.length[c] < choices.length[c - 1]) {
      choices.length[c] = choices.length[c - 1];
      choices.distance[c] = choices.distance[c - 1];
    }
  }
  return choices;
}

void MatchFinder::insert(std::size_t position) {
  if (position + 2 > bytes_) return;
  const unsigned pair = pair_key(position);
  pair_older_[pair] = pair_newest_[pair];
  pair_newest_[pair] = static_cast<std::int32_t>(position);
  if (position + min_long_copy > bytes_) return;
  const std::uint32_t hash = hash3(position);
  previous_[position & ring_mask] = head_[hash];
  head_[hash] = static_cast<std::int32_t>(position);
}

}  // namespace platform::archive
