/*
 * Turns a file on disk, packed or plain, into one arena block, and every failure into a LoadResult
 * with its kind and a phrase. The arena works as a stack here: load_packed takes the output block
 * first and the input buffer on top, so the buffer can go back while the output stays. Each
 * failure path releases exactly the blocks taken so far.
 */
#include "platform/archive/load_packed.h"

#include "platform/archive/unpack_stream.h"

namespace platform::archive {

namespace {

LoadResult failure(LoadProblem problem, std::string detail) {
  LoadResult result;
  result.problem = problem;
  result.detail = std::move(detail);
  return result;
}

LoadResult refused(std::uint64_t wanted, const Allocation& answer) {
  return failure(LoadProblem::no_memory, std::to_string(wanted) + " bytes wanted, largest free block " +
                                             std::to_string(answer.largest_free) + " bytes");
}

}  // namespace

LoadResult load_packed(ByteFile& file, std::uint64_t offset, std::uint64_t limit, const PackedFile& header,
                       Arena& arena, std::string_view label) {
  // Testing by subtraction keeps a huge length from wrapping: with offset 100 and limit 200 the
  // stream starts at 117 and may take up to 83 bytes.
  const std::uint64_t stream_start = offset + packed_header_bytes;
  if (stream_start > limit || header.stream_bytes > limit - stream_start)
    return failure(LoadProblem::damaged, "its packed stream runs past the end of its file");

  const Allocation block = arena.allocate(header.unpacked_bytes, label);
  if (!block) return refused(header.unpacked_bytes, block);
  const Allocation buffer = arena.allocate(static_cast<std::uint32_t>(input_buffer_bytes), "unpack buffer");
  // The refused buffer took no block, so the last one is the output block.
  if (!buffer) {
    arena.release_last();
    return refused(input_buffer_bytes, buffer);
  }

  StreamInput input(file, stream_start, header.stream_bytes, buffer.data, input_buffer_bytes);
  UnpackStatus status = unpack_stream(input, block.data, header.unpacked_bytes);
  bool crc_matches = true;
  // The status is asked again after finish_crc, so that a read failure met by then is reported as
  // unreadable, not as a CRC mismatch.
  if (status == UnpackStatus::ok) {
    crc_matches = input.finish_crc() == header.stream_crc;
    status = input.status();
  }
  arena.release_last();  // the input buffer goes back at once

  if (status == UnpackStatus::ok && crc_matches) return LoadResult{LoadedFile{block.data, header.unpacked_bytes}, {}, {}};
  arena.release_last();
  if (status == UnpackStatus::read_failed) return failure(LoadProblem::unreadable, {});
  if (status != UnpackStatus::ok) return failure(LoadProblem::damaged, std::string(describe(status)));
  return failure(LoadProblem::damaged, "its packed stream fails its CRC check");
}

LoadResult load_plain(ByteFile& file, Arena& arena, std::string_view label) {
  const std::uint64_t size = file.size();
  // Sizes in the arena are 32-bit: without this test a file of 4 GB plus 10 bytes would be cast to
  // 10.
  if (size > 0xFFFFFFFFu) return refused(size, Allocation{nullptr, arena.largest_free()});
  const Allocation block = arena.allocate(static_cast<std::uint32_t>(size), label);
  if (!block) return refused(size, block);
  if (!file.read_at(0, block.data, static_cast<std::size_t>(size))) {
    arena.release_last();
    return failure(LoadProblem::unreadable, {});
  }
  return LoadResult{LoadedFile{block.data, static_cast<std::uint32_t>(size)}, {}, {}};
}

}  // namespace platform::archive
