// The pictures forge makes: run the built forge into a scratch folder once, then check every
// file as the demo will read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "test_support.h"

namespace {

const std::string forge_path = ZEPHYRA_BINARY_DIR "/tools/forge/forge";

struct Expected {
  const char* name;
  int width, height;
  int colour_limit;  // pixel values must stay below this
};

constexpr Expected expected_files[] = {
    {"menu3.sci", 320, 200, 256},    {"txt1.scf", 640, 480, 256},    {"txt2.scf", 640, 480, 256},
    {"gfx1.scf", 640, 480, 256},     {"gfx2.scf", 640, 480, 256},    {"thanks.scf", 640, 480, 256},
    {"staf.scf", 640, 480, 256},     {"map.scf", 512, 512, 16},      {"star_map.scf", 512, 512, 16},
    {"skullmap.scf", 512, 512, 8},   {"eyemap.scf", 512, 512, 8},    {"surfmap.scf", 512, 512, 16},
    {"fond1.scf", 512, 512, 16},     {"fond2.scf", 512, 512, 16},    {"gfx1b.scx", 322, 202, 256},
};

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class ForgePictures : public ::testing::Test {
 protected:
  // A folder of this process's own, so that test processes run in parallel never share one.
  static void SetUpTestSuite() {
    dir_ = new std::string(test_support::scratch_dir("forge_pictures_" + std::to_string(getpid())));
    status_ = run(forge_path + " data " + *dir_);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << "forge data failed"; }

  static std::vector<std::uint8_t> file(const std::string& name) { return read_bytes(*dir_ + "/" + name); }
  static std::string* dir_;
  static int status_;
};
std::string* ForgePictures::dir_ = nullptr;
int ForgePictures::status_ = -1;

std::uint16_t word_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST_F(ForgePictures, EveryFileHasItsSizeHeaderAndSixBitPalette) {
  for (const Expected& e : expected_files) {
    SCOPED_TRACE(e.name);
    const std::vector<std::uint8_t> b = file(e.name);
    ASSERT_EQ(b.size(), 778u + static_cast<std::size_t>(e.width) * e.height);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIX3");
    EXPECT_EQ(word_at(b, 4), e.width);
    EXPECT_EQ(word_at(b, 6), e.height);
    EXPECT_EQ(b[8], 0xAF);
    EXPECT_EQ(b[9], 0);
    for (std::size_t i = 10; i < 778; ++i) ASSERT_LE(b[i], 63) << "palette byte " << i;
  }
}

TEST_F(ForgePictures, TexturesAndBackgroundsKeepToTheirColours) {
  for (const Expected& e : expected_files) {
    if (e.colour_limit == 256) continue;
    SCOPED_TRACE(e.name);
    const std::vector<std::uint8_t> b = file(e.name);
    std::set<int> used;
    for (std::size_t i = 778; i < b.size(); ++i) used.insert(b[i]);
    // The eye's pupil keeps an index of its own far above the others (the next test).
    if (std::string(e.name) == "eyemap.scf") used.erase(std::prev(used.end()));
    EXPECT_LT(*used.rbegin(), e.colour_limit);
    // A texture of one or two colours would be a placeholder, not a picture.
    EXPECT_GE(static_cast<int>(used.size()), e.colour_limit / 2);
  }
}

// The skull scene draws the eyes with eyemap's colours as base entries 8 to 15 (skullmap's are
// 0 to 7), lit by adding 16 times a band of 0 to 13 to the texel, moved up by 8, and it builds
// band k of the palette as the base colours plus 5k - 26; entries 240 to 255 hold fond1's
// colours. A pupil facing the viewer is lit in bands 5 to 13: there it must stay black.
TEST_F(ForgePictures, TheEyesPupilStaysBlackInTheBandsThatFaceTheViewer) {
  const std::vector<std::uint8_t> eye = file("eyemap.scf"), skull = file("skullmap.scf"), stone = file("fond1.scf");
  std::set<int> used;
  for (std::size_t i = 778; i < eye.size(); ++i) used.insert(eye[i]);
  const int pupil = *used.rbegin();
  ASSERT_GE(pupil, 8) << "the pupil has no index of its own";
  for (int k = 0; k < 3; ++k) EXPECT_EQ(eye[10 + pupil * 3 + k], eye[10 + k]) << "the file shows the pupil in entry 0's colour";
  std::uint8_t base[48];
  std::copy(skull.begin() + 10, skull.begin() + 34, base);
  std::copy(eye.begin() + 10, eye.begin() + 34, base + 24);
  for (int band = 5; band <= 13; ++band) {
    const int index = (pupil + 8 + 16 * band) % 256;
    for (int k = 0; k < 3; ++k) {
      const int component = index >= 240 ? stone[10 + (index - 240) * 3 + k]
                                          : std::clamp(base[index % 16 * 3 + k] + 5 * (index / 16) - 26, 0, 63);
      EXPECT_LE(component, 9) << "band " << band << ", palette entry " << index;
    }
  }
}

TEST_F(ForgePictures, MenuLinesUseTheirOwnWhiteColourOnlyInsideTheirBands) {
  const std::vector<std::uint8_t> b = file("menu3.sci");
  ASSERT_EQ(b.size(), 64778u);
  const int band_top[5] = {80, 98, 118, 140, 160}, band_bottom[5] = {97, 117, 139, 159, 180};
  for (int n = 0; n < 5; ++n) {
    const int entry = 0xF1 + n;
    SCOPED_TRACE(entry);
    EXPECT_EQ(b[10 + entry * 3], 63);
    EXPECT_EQ(b[10 + entry * 3 + 1], 63);
    EXPECT_EQ(b[10 + entry * 3 + 2], 63);
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (b[778 + y * 320 + x] == entry) (y >= band_top[n] && y <= band_bottom[n] ? inside : outside)++;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100) << "the line is drawn";
  }
  // The menu shows a pixel of value 0 as colour 5; the picture never relies on that.
  for (std::size_t i = 778; i < b.size(); ++i) ASSERT_NE(b[i], 0) << "pixel " << i - 778;
}

TEST_F(ForgePictures, ReliefSlopesStayWithinASignedByte) {
  // The bump effect reads the difference of two neighbouring heights as a signed byte; a step
  // of more than 127 would turn a hill into a hole.
  const std::vector<std::uint8_t> b = file("gfx1b.scx");
  ASSERT_EQ(b.size(), 65822u);
  auto at = [&](int x, int y) { return static_cast<int>(b[778 + y * 322 + x]); };
  int steepest = 0;
  for (int y = 1; y < 201; ++y)
    for (int x = 1; x < 321; ++x) {
      steepest = std::max(steepest, std::abs(at(x, y - 1) - at(x, y + 1)));
      steepest = std::max(steepest, std::abs(at(x - 1, y) - at(x + 1, y)));
    }
  EXPECT_LE(steepest, 127);
  EXPECT_GE(steepest, 16) << "the relief is not flat";
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

TEST_F(ForgePictures, EveryFileHasItsPinnedHash) {
  // Pinned so that any change of a picture's bytes, on any compiler or machine, is seen. After a
  // deliberate change of the art, copy the new value from the failure message.
  const std::map<std::string, std::uint64_t> pinned = {
      {"menu3.sci", 0x8daab1176e36e37full},
      {"txt1.scf", 0xcf9b2b074a4babebull},
      {"txt2.scf", 0xf96330d921c8d9b1ull},
      {"gfx1.scf", 0x2510423c37922518ull},
      {"gfx2.scf", 0xcdb964164cf2d2aeull},
      {"thanks.scf", 0x5af7871fcd9c3788ull},
      {"staf.scf", 0xd720f8994a99f6c1ull},
      {"map.scf", 0x0b29e31c01a510feull},
      {"star_map.scf", 0x67bdfa9df4cf57d4ull},
      {"skullmap.scf", 0x86f0b813e9fd3621ull},
      {"eyemap.scf", 0x8ba7cdba5a6babf9ull},
      {"surfmap.scf", 0x2339354166e528b5ull},
      {"fond1.scf", 0x72910d25e9a4e2cbull},
      {"fond2.scf", 0x937f75c928bcbf97ull},
      {"gfx1b.scx", 0xbcd9cc9a8dafa61dull},
  };
  for (const Expected& e : expected_files) {
    const auto it = pinned.find(e.name);
    ASSERT_NE(it, pinned.end()) << e.name;
    EXPECT_EQ(fnv1a(file(e.name)), it->second) << "{\"" << e.name << "\", 0x" << std::hex << fnv1a(file(e.name)) << "ull},";
  }
}

TEST(ForgeContactSheet, DrawsAFolderAndReportsMissingPictures) {
  const std::string dir = test_support::scratch_dir("forge_contact_sheet");
  ASSERT_EQ(run(forge_path + " data " + dir), 0);
  ASSERT_EQ(run(forge_path + " --contact-sheet " + dir + "/sheet.png " + dir), 0);
  const std::vector<std::uint8_t> png = read_bytes(dir + "/sheet.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

  std::remove((dir + "/eyemap.scf").c_str());
  EXPECT_NE(run(forge_path + " --contact-sheet " + dir + "/sheet2.png " + dir), 0);
}

TEST(ForgeData, FailsWhenTheFolderCannotBeWritten) {
  EXPECT_NE(run(forge_path + " data " + std::string(ZEPHYRA_BINARY_DIR) + "/no/such/folder"), 0);
}

}  // namespace
