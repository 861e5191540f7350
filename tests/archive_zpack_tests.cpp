// The zpack tool as its users run it: exit codes, and the round trips through its files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "platform/archive/archive_directory.h"
#include "platform/archive/byte_file.h"
#include "platform/integer.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using archive_test::bytes_of;
using test_support::write_file;

const std::string zpack_path = std::string(ZEPHYRA_BINARY_DIR) + "/tools/zpack/zpack";

// The command goes through the shell, which splits the arguments at spaces, so paths must not
// contain any. Output is thrown away and only the exit code counts. A command that did not end by
// exiting gives -1, which matches none of the codes 0, 1 and 2 expected below.
int zpack(const std::string& arguments) {
  const int status = std::system((zpack_path + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> read(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  platform::archive::read_whole_file(path, bytes);
  return bytes;
}

// Gives each test a folder with three input files under data and a bare executable without an
// archive beside them. The inputs differ on purpose: a long binary file, a short repetitive text
// and an empty file.
class ArchiveZpack : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test goes on with an empty dir.
    if (!fs::exists(zpack_path)) GTEST_SKIP() << "zpack is not built";
    // A folder per test: ctest runs the tests side by side.
    dir = test_support::scratch_dir(std::string("zpack-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir + "/data");
    std::vector<std::uint8_t> picture(50000);
    // The product is formed before the shift: i = 100 gives 10000 >> 9 = 19. The first 23 bytes
    // are all zero, and the values change ever faster towards the end, so the file has both easy
    // and hard stretches.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * i >> 9);
    write_file(dir + "/data/gfx1.scf", picture);
    write_file(dir + "/data/morceau1.mxm", bytes_of("pattern pattern pattern"));
    write_file(dir + "/data/empty.dat", {});
    write_file(dir + "/program", archive_test::tiny_elf_image());
  }
  std::string dir;
};

// Code 2 is for command lines that make no sense as written: no command or an unknown one, a wrong
// number of operands, an option that is unknown, repeated, without its value or meant for another
// command. Well-formed commands that fail at their work give 1 instead.
TEST_F(ArchiveZpack, BadCommandLinesExitWithTwo) {
  for (const char* arguments : {"", "frob", "list", "list a b", "extract a", "build prog", "build -o out",
                                "pack a", "pack a b -o c", "unpack a", "pack a -o", "list a -x", "build p -o a -o b",
                                "list --greedy a"}) {
    EXPECT_EQ(zpack(arguments), 2) << arguments;
  }
  EXPECT_EQ(zpack("--help"), 0);
}

TEST_F(ArchiveZpack, BuildListExtractGiveTheFilesBackByteForByte) {
  ASSERT_EQ(zpack("build " + dir + "/program -o " + dir + "/zephyra " + dir + "/data"), 0);
  EXPECT_EQ(zpack("list " + dir + "/zephyra"), 0);
  // The fixture does not make the out folder, so extract has to create it.
  ASSERT_EQ(zpack("extract " + dir + "/zephyra " + dir + "/out"), 0);
  for (const char* name : {"gfx1.scf", "morceau1.mxm", "empty.dat"})
    EXPECT_EQ(read(dir + "/out/" + name), read(dir + "/data/" + name)) << name;
}

TEST_F(ArchiveZpack, BuildingInPlaceTwiceAppendsOneArchive) {
  const std::string exe = dir + "/zephyra";
  fs::copy_file(dir + "/program", exe);
  ASSERT_EQ(zpack("build " + exe + " -o " + exe + " " + dir + "/data"), 0);
  const std::vector<std::uint8_t> once = read(exe);
  ASSERT_EQ(zpack("build " + exe + " -o " + exe + " " + dir + "/data"), 0);
  // The second build starts from a file that already carries an archive. Equal bytes show that the
  // old archive was replaced, not kept below the new one, and that building gives the same result
  // each time.
  EXPECT_EQ(read(exe), once);
  ASSERT_EQ(zpack("build " + exe + " -o " + exe), 0);  // an empty archive in place of the full one
  // 128 bytes of image and 24 for an archive without members: 152.
  EXPECT_EQ(read(exe).size(), archive_test::tiny_elf_image().size() + 24);
}

TEST_F(ArchiveZpack, PackAndUnpackRoundTripAndRefuseBadData) {
  const std::string original = dir + "/data/gfx1.scf";
  ASSERT_EQ(zpack("pack " + original + " -o " + dir + "/gfx1.dlz"), 0);
  ASSERT_EQ(zpack("pack --greedy " + original + " -o " + dir + "/greedy.dlz"), 0);
  ASSERT_EQ(zpack("unpack " + dir + "/gfx1.dlz -o " + dir + "/back"), 0);
  EXPECT_EQ(read(dir + "/back"), read(original));
  EXPECT_LE(fs::file_size(dir + "/gfx1.dlz"), fs::file_size(dir + "/greedy.dlz"));

  std::vector<std::uint8_t> damaged = read(dir + "/gfx1.dlz");
  // The middle of the file lies in the stream, past the header. One flipped bit always changes a
  // CRC-16, so the damage shows even if the stream still decodes.
  damaged[damaged.size() / 2] ^= 0x08;
  write_file(dir + "/damaged.dlz", damaged);
  write_file(dir + "/Too-Long-Name.dat", bytes_of("x"));
  for (const std::string& arguments :
       {"unpack " + dir + "/damaged.dlz -o " + dir + "/x", "unpack " + original + " -o " + dir + "/x",
        "list " + dir + "/program", "list " + dir + "/missing", "extract " + dir + "/program " + dir + "/x",
        "build " + dir + "/program -o " + dir + "/x " + dir + "/Too-Long-Name.dat",
        "pack " + dir + "/missing -o " + dir + "/x"}) {
    EXPECT_EQ(zpack(arguments), 1) << arguments;
  }
  // The failing commands that would write all name this same target, so one check at the end
  // covers them together.
  EXPECT_FALSE(fs::exists(dir + "/x"));
}

TEST_F(ArchiveZpack, ExtractWritesNothingOutsideItsFolderWhateverTheDirectorySays) {
  std::vector<std::uint8_t> exe = archive_test::executable_with({{"AB.CDE", bytes_of("payload")}});
  // The stored name becomes "../ABCDE" (8 characters, as long as the original with its zero).
  const std::size_t directory = platform::load_u32(exe.data() + exe.size() - 4) + 20;
  // The directory starts 20 bytes after the offset held in the file's last four bytes. The first
  // call uncovers the entry, the second covers it again after the change, so both must span the
  // same 20 bytes.
  platform::archive::scramble_directory(exe.data() + directory, 20);
  std::copy_n("../ABCDE", 8, exe.begin() + static_cast<std::ptrdiff_t>(directory));
  platform::archive::scramble_directory(exe.data() + directory, 20);
  write_file(dir + "/evil", exe);
  fs::create_directories(dir + "/inner");
  EXPECT_EQ(zpack("extract " + dir + "/evil " + dir + "/inner/out"), 1);
  // From inner/out the stored name leads up to inner, which is still inside the test's own folder,
  // so even a failing run leaves its file there.
  EXPECT_FALSE(fs::exists(dir + "/inner/abcde"));
  EXPECT_FALSE(fs::exists(dir + "/inner/out/../abcde"));
}

TEST_F(ArchiveZpack, TheBuiltProgramCarriesAnArchive) {
  const std::string program = std::string(ZEPHYRA_BINARY_DIR) + "/zephyra";
  if (!fs::exists(program)) GTEST_SKIP() << "zephyra is not built";
  // Listing a program without an archive exits with 1, as tested above, so 0 means that one was
  // found.
  EXPECT_EQ(zpack("list " + program), 0);
}

}  // namespace
