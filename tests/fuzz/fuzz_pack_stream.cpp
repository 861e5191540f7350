// Any bytes packed, by either parse, and unpacked again must come back unchanged.
//
// Input: one byte picking the parse and the search's chain limit, then the bytes to pack. The
// greedy parse takes up to one 8 KB window, which every copy distance fits in; the optimal
// parse weighs every copy length at every position, many times the greedy's work, so it takes
// 2 KB and its runs stay quick.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/archive/pack_stream.h"
#include "platform/archive/unpack_stream.h"

namespace {

constexpr std::size_t greedy_input_cap = 8192;
constexpr std::size_t optimal_input_cap = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::archive;
  if (size == 0) return 0;
  PackOptions options;
  options.parse = (data[0] & 1) != 0 ? ParseMode::greedy : ParseMode::optimal;
  // A short chain makes the search miss copies and so take other choices.
  options.chain_limit = (data[0] & 2) != 0 ? 4 : options.chain_limit;
  const std::uint8_t* bytes = data + 1;
  const std::size_t count =
      std::min(size - 1, options.parse == ParseMode::greedy ? greedy_input_cap : optimal_input_cap);

  const std::vector<std::uint8_t> stream = pack_stream(bytes, count, options);
  std::vector<std::uint8_t> back(count);
  if (unpack_buffer(stream.data(), stream.size(), back.data(), static_cast<std::uint32_t>(count)) != UnpackStatus::ok)
    std::abort();
  if (!std::equal(back.begin(), back.end(), bytes)) std::abort();
  return 0;
}
