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
      pair_older_(65536, -1),
      run_ahead_(bytes) {
  newest_run_.fill(-1);
  for (std::size_t i = bytes; i-- > 0;) {
    const bool continues = i + 1 < bytes && data[i + 1] == data[i];
    run_ahead_[i] = static_cast<std::uint16_t>(continues ? std::min<std::size_t>(run_ahead_[i + 1] + 1u, max_copy + 1) : 1);
  }
}

struct MatchFinder::Search {
  CopyChoices choices;
  std::size_t best = min_long_copy - 1;
  std::size_t longest = 0;  // no copy can be longer: max_copy or the bytes left
};

std::uint32_t MatchFinder::hash3(std::size_t position) const {
  const std::uint32_t three = data_[position] | (data_[position + 1] << 8) | (data_[position + 2] << 16);
  return (three * 2654435761u) >> (32 - hash_bits);
}

void MatchFinder::consider(Search& search, std::size_t distance, std::size_t length) const {
  if (length <= search.best || distance == 0 || distance > window_bytes) return;
  search.best = length;
  const std::size_t c = static_cast<std::size_t>(
      std::lower_bound(long_class_reach.begin(), long_class_reach.end(), distance) - long_class_reach.begin());
  search.choices.length[c] = static_cast<std::uint16_t>(length);
  search.choices.distance[c] = static_cast<std::uint16_t>(distance);
}

void MatchFinder::search_hash_chain(Search& search, std::size_t position) const {
  const std::uint8_t* here = data_ + position;
  std::uint32_t tries = 0;
  for (std::int32_t earlier = head_[hash3(position)]; earlier >= 0 && tries < chain_limit_;
       earlier = previous_[static_cast<std::size_t>(earlier) & ring_mask], ++tries) {
    const std::size_t distance = position - static_cast<std::size_t>(earlier);
    if (distance > window_bytes) break;
    const std::uint8_t* there = data_ + earlier;
    if (there[search.best] != here[search.best]) continue;  // cannot beat the best so far
    std::size_t length = 0;
    while (length < search.longest && there[length] == here[length]) ++length;
    consider(search, distance, length);
    if (search.best == search.longest) break;
  }
}

// Here `run` bytes equal the first. A copy longer than the run must come from an earlier run of
// the same value at least as long, placed so that both runs end together; a shorter earlier run
// gives a copy of its own length. One byte back, inside this run, gives the run itself.
void MatchFinder::search_runs(Search& search, std::size_t position, std::size_t run) const {
  run = std::min(run, search.longest);
  if (position > 0 && data_[position - 1] == data_[position]) consider(search, 1, run);
  const std::uint8_t* here = data_ + position;
  std::uint32_t tries = 0;
  for (std::int32_t index = newest_run_[data_[position]]; index >= 0 && tries < chain_limit_ &&
                                                         search.best < search.longest;
       index = runs_[static_cast<std::size_t>(index)].earlier, ++tries) {
    const RunEnd& earlier = runs_[static_cast<std::size_t>(index)];
    if (position - earlier.end >= window_bytes) break;
    if (earlier.length < run) {
      consider(search, position - (earlier.end - earlier.length), earlier.length);
      continue;
    }
    const std::size_t start = earlier.end - run;
    std::size_t length = run;
    while (length < search.longest && data_[start + length] == here[length]) ++length;
    consider(search, position - start, length);
  }
}

CopyChoices MatchFinder::find(std::size_t position) const {
  Search search;
  if (position + 2 > bytes_) return search.choices;

  // A two-byte copy from one byte back has no short code, so the older of the two newest serves.
  const unsigned pair = pair_key(position);
  for (std::int32_t earlier : {pair_newest_[pair], pair_older_[pair]}) {
    if (earlier < 0) break;
    const std::size_t distance = position - static_cast<std::size_t>(earlier);
    if (distance > pair_reach) break;
    if (distance >= 2) {
      search.choices.pair_distance = static_cast<std::uint32_t>(distance);
      break;
    }
  }

  if (position + min_long_copy > bytes_) return search.choices;
  search.longest = std::min<std::size_t>(max_copy, bytes_ - position);
  const std::size_t run = run_ahead_[position];
  if (run >= min_long_copy) search_runs(search, position, run);
  else search_hash_chain(search, position);

  // The searches went nearest first, so each class found only beats the nearer ones; a class
  // with nothing of its own takes the nearer class's copy.
  CopyChoices& choices = search.choices;
  for (std::size_t c = 1; c < long_class_reach.size(); ++c) {
    if (choices.length[c] < choices.length[c - 1]) {
      choices.length[c] = choices.length[c - 1];
      choices.distance[c] = choices.distance[c - 1];
    }
  }
  return choices;
}

void MatchFinder::insert(std::size_t position) {
  if (position > 0 && data_[position] != data_[position - 1]) {
    const std::size_t length = position - run_start_;
    if (length >= min_long_copy) {
      const std::uint8_t value = data_[position - 1];
      runs_.push_back(RunEnd{static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(length), newest_run_[value]});
      newest_run_[value] = static_cast<std::int32_t>(runs_.size() - 1);
    }
    run_start_ = position;
  }
  if (position + 2 > bytes_) return;
  const unsigned pair = pair_key(position);
  pair_older_[pair] = pair_newest_[pair];
  pair_newest_[pair] = static_cast<std::int32_t>(position);
  // Positions that start a run are found through the runs, not the chains.
  if (position + min_long_copy > bytes_ || run_ahead_[position] >= min_long_copy) return;
  const std::uint32_t hash = hash3(position);
  previous_[position & ring_mask] = head_[hash];
  head_[hash] = static_cast<std::int32_t>(position);
}

}  // namespace platform::archive
