// Any bytes packed, by either parse, and unpacked again must come back unchanged. The packer's
// search tables cost the same whatever the input, so inputs are capped at the size where the
// packing itself, not that set-up, is most of each run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/archive/pack_stream.h"
#include "platform/archive/unpack_stream.h"

namespace {

constexpr std::size_t input_cap = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::archive;
  if (size == 0) return 0;
  // The first byte picks the parse and a short search chain, which takes other copy choices.
  PackOptions options;
  options.parse = (data[0] & 1) != 0 ? ParseMode::greedy : ParseMode::optimal;
  options.chain_limit = (data[0] & 2) != 0 ? 4 : options.chain_limit;
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = std::min(size - 1, input_cap);

  const std::vector<std::uint8_t> stream = pack_stream(bytes, count, options);
  std::vector<std::uint8_t> back(count);
  if (unpack_buffer(stream.data(), stream.size(), back.data(), static_cast<std::uint32_t>(count)) != UnpackStatus::ok)
    std::abort();
  if (!std::equal(back.begin(), back.end(), bytes)) std::abort();
  return 0;
}
