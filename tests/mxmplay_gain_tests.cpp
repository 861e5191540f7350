// mxmplay's --gain from the outside: a dense module that clips at the card's own level renders
// without clipping when turned down, and --gain 0 is the card's own level, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "music/mxm_writer.h"
#include "music_test_support.h"
#include "test_support.h"

namespace {

using namespace music;
namespace fs = std::filesystem;

// Fourteen channels at full volume, a chord of fourteen notes struck every eight rows.
std::vector<std::uint8_t> dense_module() {
  constexpr std::uint32_t channels = 14;
  MxmSong song = music_test::one_channel_song(std::vector<MxmCell>(16), 6, channels);
  song.instruments[0] = music_test::simple_instrument(64, 32);
  for (std::uint32_t row = 0; row < 16; row += 8)
    for (std::uint32_t c = 0; c < channels; ++c)
      song.patterns[0].cells[row * channels + c] = MxmCell{static_cast<std::uint8_t>(37 + 3 * c + row / 8), 1, 0, 0, 0};
  const MxmWriteResult written = write_mxm(song);
  EXPECT_EQ(written.error, "");
  return written.bytes;
}

struct Render {
  std::vector<std::uint8_t> bytes;
  int full_scale = 0;  // samples at the ends of the 16-bit range
  int peak = 0;
};

Render render(const fs::path& module, const std::string& gain) {
  const fs::path tool = fs::path(ZEPHYRA_BINARY_DIR) / "tools" / "mxmplay" / "mxmplay";
  const fs::path wav = module.parent_path() / ("gain" + gain + ".wav");
  const std::string command = tool.string() + " --seconds 10 --wav " + wav.string() + (gain.empty() ? "" : " --gain " + gain) +
                              " " + module.string();
  Render r;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  r.bytes = test_support::read_file(wav.string());
  for (std::size_t i = 44; i + 1 < r.bytes.size(); i += 2) {
    const int v = static_cast<std::int16_t>(r.bytes[i] | (r.bytes[i + 1] << 8));
    if (v == 32767 || v == -32768) ++r.full_scale;
    r.peak = std::max(r.peak, std::abs(v));
  }
  return r;
}

TEST(MxmplayGain, ADenseModuleThatClipsPlaysCleanWhenTurnedDown) {
  if (!fs::exists(fs::path(ZEPHYRA_BINARY_DIR) / "tools" / "mxmplay" / "mxmplay")) GTEST_SKIP() << "mxmplay is not built";
  const fs::path dir = test_support::scratch_dir("mxmplay-gain");
  test_support::write_file((dir / "dense.mxm").string(), dense_module());
  const Render own = render(dir / "dense.mxm", "");
  const Render zero = render(dir / "dense.mxm", "0");
  const Render down = render(dir / "dense.mxm", "-6");
  std::printf("dense module, 10 s: %d full-scale samples at the card's level, %d at -6 dB (peaks %d, %d)\n",
              own.full_scale, down.full_scale, own.peak, down.peak);
  EXPECT_TRUE(zero.bytes == own.bytes) << "--gain 0 is the card's own level";
  EXPECT_GT(own.full_scale, 100);
  EXPECT_EQ(down.full_scale, 0);
  EXPECT_GT(down.peak, 16384) << "turned down, not silenced";
}

}  // namespace
