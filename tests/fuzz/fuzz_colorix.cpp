// Picture files are outside data: whatever their length and contents, each picture use either
// takes what it needs from inside the file or ends the program with a message, never reading on
// past the file's last byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "display/colorix.h"
#include "display/display.h"
#include "display/pictures.h"
#include "display/video.h"
#include "platform/integer.h"
#include "tests/fake_machine.h"

namespace {

// Hands out every file in a heap block of exactly its length, so that the sanitizer sees a read
// past its end (the arena would hide it inside its own memory).
class ExactFileMachine : public test_support::FakeMachine {
 public:
  using FakeMachine::FakeMachine;

  platform::LoadedFile load_file(std::string_view name) override {
    const auto found = files.find(name);
    if (found == files.end()) fatal_error("    \xFE File Not Found$");
    const std::vector<std::uint8_t>& bytes = found->second;
    loaded_.emplace_back(new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), loaded_.back().get());
    return platform::LoadedFile{loaded_.back().get(), static_cast<std::uint32_t>(bytes.size())};
  }
  // Files are always the newest blocks in these uses.
  void free_last_block() override {
    if (loaded_.empty()) return FakeMachine::free_last_block();
    loaded_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> loaded_;
};

// Reads every pixel the use took, as the fillers or the effect later will. One memcpy, which the
// sanitizer checks as a whole: a loop here would be traced byte by byte and cost most of each run.
void touch(const std::uint8_t* bytes, std::size_t count) {
  static std::uint8_t sink[512 * 512];
  std::memcpy(sink, bytes, count);
}

// The contents repeated to the file's length, by doubling what is already there.
std::vector<std::uint8_t> repeated(const std::uint8_t* contents, std::size_t contents_bytes, std::uint32_t length) {
  std::vector<std::uint8_t> file(length, 0);
  if (contents_bytes == 0 || length == 0) return file;
  std::size_t filled = std::min<std::size_t>(contents_bytes, length);
  std::memcpy(file.data(), contents, filled);
  while (filled < length) {
    const std::size_t more = std::min<std::size_t>(filled, length - filled);
    std::memcpy(file.data() + filled, file.data(), more);
    filled += more;
  }
  return file;
}

}  // namespace

// Input: one byte picking the use, four giving the file's length (so that every size in use is
// in reach of short inputs), then the contents, repeated to that length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int use = data[0] % 3;
  const std::uint32_t length = platform::load_u32(data + 1) % (display::colorix_file_bytes(640, 480) + 4096);
  ExactFileMachine machine(1u << 16);
  machine.add_file("f.scf", repeated(data + 5, size - 5, length));
  display::Display d;
  try {
    switch (use) {
      case 0:
        display::load_texture(d, machine, "f.scf");
        touch(d.current_texture, 512 * 512);
        return 0;
      case 1:
        display::load_as_frame(d, machine, "f.scf");
        touch(d.frame_buffer, 322 * 202);
        return 0;
      default:
        display::show_picture(d, machine, "f.scf");
        return 0;
    }
  } catch (const platform::ProgramExit&) {
    return 0;
  }
}
