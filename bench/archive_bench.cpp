// The archive: unpacking speed (bytes of output per second, against memcpy of the same bytes as
// the peer) and the packer's sizes against a greedy parse and zlib's deflate at level 9 with the
// gzip wrapper (the compressor of `gzip -9`).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archive/pack_stream.h"
#include "platform/archive/unpack_stream.h"

namespace {

using namespace platform::archive;

// A 32-bit xorshift step that advances the caller's state in place, so a fixed seed gives the same
// sample on each run and the packed sizes stay comparable. The seed must not be zero, since zero
// shifts and xors to zero for ever.
std::uint32_t next_random(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A 640x480 picture file's worth of smooth shading, dithering and flat areas.
std::vector<std::uint8_t> picture() {
  // 307978 is 778 + 640 * 480. The loop starts past the first 778 bytes, which stay zero.
  std::vector<std::uint8_t> bytes(307978);
  std::uint32_t state = 99;
  for (std::size_t i = 778; i < bytes.size(); ++i) {
    const std::size_t x = (i - 778) % 640, y = (i - 778) / 640;
    const bool flat = ((x / 80) + (y / 60)) % 3 == 0;
    // The shaded sum can pass 255 and wraps in the cast: x = 639, y = 479 gives 213 + 239 plus 0
    // to 3 of noise, stored as 196 to 199. Flat pixels do not advance the random state.
    bytes[i] = flat ? 17 : static_cast<std::uint8_t>(x / 3 + y / 2 + (next_random(state) & 3));
  }
  return bytes;
}

// Strings random words together until there are at least 200000 characters. The last word goes in
// whole, so the result can run up to 7 characters over. The modulus 16 has to match the length of
// the word list.
std::vector<std::uint8_t> text() {
  const char* words[] = {"the ", "demo ", "runs ", "seven ", "scenes ", "to ", "tracker ", "music, ", "and ",
                         "palette ", "fades ", "light ", "maps.\n", "of ", "a ", "bump "};
  std::string s;
  std::uint32_t state = 7;
  while (s.size() < 200000) s += words[next_random(state) % 16];
  return {s.begin(), s.end()};
}

// Patterned rows like a music module's pattern data, with noisy sample data behind them.
std::vector<std::uint8_t> module() {
  std::vector<std::uint8_t> bytes;
  std::uint32_t state = 3;
  for (int row = 0; row < 4096; ++row)
    for (int channel = 0; channel < 8; ++channel) {
      // About three cells in four are empty and take one byte; a filled one takes two, so rows
      // differ in length and repeats do not fall at a fixed distance.
      const bool empty = next_random(state) % 4 != 0;
      // Filled cells start with 0x30 to 0x47, which never collides with the 0x80 of an empty one.
      // The value for a given channel repeats every 24 rows.
      bytes.push_back(empty ? 0x80 : static_cast<std::uint8_t>(0x30 + (row * 7 + channel) % 24));
      if (!empty) bytes.push_back(static_cast<std::uint8_t>(channel + 1));
    }
  int wave = 0;
  for (int i = 0; i < 60000; ++i) {
    // A random walk in steps of -4 to 4. Only the low 8 bits are stored, so a wave of -1 becomes
    // 255.
    wave += static_cast<int>(next_random(state) % 9) - 4;
    bytes.push_back(static_cast<std::uint8_t>(wave));
  }
  return bytes;
}

std::vector<std::uint8_t> random_bytes() {
  std::vector<std::uint8_t> bytes(100000);
  std::uint32_t state = 1;
  for (auto& b : bytes) b = static_cast<std::uint8_t>(next_random(state));
  return bytes;
}

// The first call builds all four samples and later calls return the same ones, so callers fetch
// their sample before the timed loop. The index is not checked and must be 0 to 3, in the order of
// sample_names.
const std::vector<std::uint8_t>& sample(int which) {
  static const std::vector<std::uint8_t> samples[] = {picture(), text(), module(), random_bytes()};
  return samples[which];
}
const char* sample_names[] = {"picture", "text", "module", "random"};

std::size_t gzip9_bytes(const std::vector<std::uint8_t>& data) {
  z_stream z{};
  // Adding 16 to the window bits of 15 is how zlib is asked for the gzip header and trailer, which
  // therefore count in the size.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // The bound depends on the settings above, so it is taken after the initialisation. A buffer
  // this large lets a single Z_FINISH call write the whole stream.
  std::vector<std::uint8_t> out(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  const std::size_t bytes = z.total_out;
  deflateEnd(&z);
  return bytes;
}

void BM_UnpackStream(benchmark::State& state) {
  const std::vector<std::uint8_t>& data = sample(static_cast<int>(state.range(0)));
  // Packing happens once, outside the timed loop, with the packer's default options.
  const std::vector<std::uint8_t> stream = pack_stream(data.data(), data.size());
  std::vector<std::uint8_t> out(data.size());
  for (auto _ : state) {
    const UnpackStatus status = unpack_buffer(stream.data(), stream.size(), out.data(), static_cast<std::uint32_t>(out.size()));
    if (status != UnpackStatus::ok) state.SkipWithError("the stream did not unpack");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(sample_names[state.range(0)]);
  // Counts unpacked bytes, not packed ones, so the rate can be set beside the memcpy peer.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_UnpackStream)->DenseRange(0, 3);

// The demo's own pictures (every .scf file the build made), packed, unpacked one after another.
void BM_UnpackDemoPictures(benchmark::State& state) {
  // The data folder lies beside the one that holds the executable: /x/bench/program looks in
  // /x/data.
  const std::filesystem::path data = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data";
  std::vector<std::vector<std::uint8_t>> pictures, streams;
  std::error_code error;
  // With the error code passed in, a missing folder gives an empty listing instead of an
  // exception, and the check for no pictures below then skips the benchmark.
  for (const auto& entry : std::filesystem::directory_iterator(data, error)) {
    if (entry.path().extension() != ".scf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    streams.push_back(pack_stream(pictures.back().data(), pictures.back().size()));
  }
  if (pictures.empty()) {
    state.SkipWithError(("skipped: no pictures in " + data.string()).c_str());
    return;
  }
  std::size_t bytes = 0;
  for (const auto& p : pictures) bytes += p.size();
  std::vector<std::uint8_t> out(bytes);
  for (auto _ : state) {
    // The pictures land end to end in one buffer of their summed size. pictures and streams share
    // their indexes, so each stream is given exactly its own picture's length.
    std::uint8_t* to = out.data();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      if (unpack_buffer(streams[i].data(), streams[i].size(), to, static_cast<std::uint32_t>(pictures[i].size())) !=
          UnpackStatus::ok)
        state.SkipWithError("a picture did not unpack");
      to += pictures[i].size();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::to_string(pictures.size()) + " pictures");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_UnpackDemoPictures);

// The peer: copying the same number of bytes.
void BM_UnpackPeerMemcpy(benchmark::State& state) {
  const std::vector<std::uint8_t>& data = sample(0);
  std::vector<std::uint8_t> out(data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_UnpackPeerMemcpy);

// Sizes in bytes (counters): the optimal parse, the greedy one and gzip -9, per sample; the
// timing is the optimal packer's.
void BM_PackOptimal(benchmark::State& state) {
  const std::vector<std::uint8_t>& data = sample(static_cast<int>(state.range(0)));
  std::size_t optimal = 0;
  // Keeping the size from the timed loop saves packing again for the counter. The greedy and gzip
  // runs come after the loop and cost no measured time.
  for (auto _ : state) optimal = pack_stream(data.data(), data.size()).size();
  const std::size_t greedy = pack_stream(data.data(), data.size(), PackOptions{ParseMode::greedy, 1024}).size();
  state.counters["original"] = static_cast<double>(data.size());
  state.counters["optimal"] = static_cast<double>(optimal);
  state.counters["greedy"] = static_cast<double>(greedy);
  state.counters["gzip9"] = static_cast<double>(gzip9_bytes(data));
  state.SetLabel(sample_names[state.range(0)]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_PackOptimal)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
