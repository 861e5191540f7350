/*
 * Follows files from opening a FileSource to their unpacked bytes in an Arena. Fixture writes an
 * executable with two members to a scratch folder, and open finds it through the program path at
 * the end of an environment block. A failed load gives null data and a message in the caller's
 * error string, so tests clear that string before they expect it to stay empty. The damage tests
 * flip bits on disk or in memory and require a refusal, never wrong contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "platform/arena.h"
#include "platform/archive/file_source.h"
#include "platform/archive/pack_stream.h"
#include "platform/integer.h"
#include "test_support.h"

namespace {

using namespace platform::archive;
using archive_test::bytes_of;
using archive_test::environment_for;
using test_support::write_file;

// Values repeat in runs of about seven bytes and shift every 640, so the data is compressible
// without being uniform, and the same count gives the same bytes every time.
std::vector<std::uint8_t> picture_like(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((i / 7) ^ (i / 640));
  return bytes;
}

// An executable with an archive of two members in a fresh folder.
struct Fixture {
  std::string dir;
  std::string program;
  std::vector<std::uint8_t> map = picture_like(70000);
  std::vector<std::uint8_t> song = bytes_of("module bytes, module bytes, module bytes");
  std::vector<std::uint8_t> executable;

  // program is built from the member dir, so dir has to stay declared before it; map and song are
  // likewise filled before the body packs them.
  explicit Fixture(const std::string& name) : dir(test_support::scratch_dir(name)), program(dir + "/zephyra") {
    executable = archive_test::executable_with({{"MAP.SCF", map}, {"MORCEAU1.MXM", song}});
    write_file(program, executable);
  }
  FileSource open(std::string& error, const std::string& data_dir = "") const {
    return FileSource::open(environment_for(program, {"PATH=Z:\\", "ULTRASND=220,1,1,7,7"}), data_dir, error);
  }
};

std::vector<std::uint8_t> contents(const platform::LoadedFile& file) { return {file.data, file.data + file.bytes}; }

TEST(ArchiveFileSource, LoadsMembersByAnyFormOfTheirNameIntoOneLabelledBlock) {
  Fixture f("archive-load");
  std::string error;
  const FileSource source = f.open(error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_TRUE(source.has_archive());
  platform::Arena arena(1 << 20);
  for (const char* name : {"map.scf", "MAP.SCF", "data\\map.scf"}) {
    const platform::LoadedFile file = source.load(name, arena, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(contents(file), f.map) << name;
    // Only the file's block stays: the input buffer went back right after unpacking.
    ASSERT_EQ(arena.blocks().size(), 1u);
    // The label is the name as requested, not the upper-case name in the directory.
    EXPECT_EQ(arena.blocks()[0].label, name);
    // With the 4096-byte granule, 70000 bytes take 18 granules, or 73728 bytes.
    EXPECT_EQ(arena.blocks()[0].bytes, platform::round_to_granule(f.map.size()));
    // Empties the arena, so the next form of the name can again expect exactly one block.
    arena.release_last();
  }
  EXPECT_EQ(contents(source.load("morceau1.mxm", arena, error)), f.song);
}

TEST(ArchiveFileSource, MissingNamesGiveTheNotFoundMessageAndDoNotFallBackToTheDisk) {
  Fixture f("archive-missing");
  write_file(f.dir + "/MAP.SC", bytes_of("on the disk"));
  std::string error;
  const FileSource source = f.open(error);
  platform::Arena arena(1 << 20);
  for (const char* name : {"map.sc", "MAP.SCFX"}) {
    const platform::LoadedFile file = source.load(name, arena, error);
    EXPECT_EQ(file.data, nullptr);
    EXPECT_TRUE(arena.blocks().empty());
  }
  // The message belongs to the last name tried.
  EXPECT_EQ(error, "    \xFE" " File Not Found : MAP.SCFX");
  // The name is shown in upper case and cut before the dollar sign, which would end the string
  // when DOS prints it.
  source.load("c:\\data\\map.s$cf", arena, error);
  EXPECT_EQ(error, "    \xFE" " File Not Found : C:\\DATA\\MAP.S");
  // Only the first 128 characters of a 200-character name reach the message.
  source.load(std::string(200, 'q'), arena, error);
  EXPECT_EQ(error, "    \xFE" " File Not Found : " + std::string(128, 'Q'));
}

TEST(ArchiveFileSource, DamagedMembersAreLoadFailuresThatLeaveTheArenaAsItWas) {
  Fixture f("archive-damaged");
  std::string error;
  const std::size_t member = archive_test::tiny_elf_image().size();
  struct Case {
    const char* what;
    std::size_t at;  // byte flipped, from the first member's start
    std::uint8_t mask;
  };
  // Positions count from the member's start, whose header takes 17 bytes, so 17 + 4000 lies well
  // inside the packed stream. Position 0 is a marker for the last stream byte, which has no fixed
  // place.
  for (Case c : {Case{"a stream byte", 17 + 4000, 0x10}, Case{"the last stream byte", 0, 0x01},
                 Case{"the signature", 7, 0x01}, Case{"the stream length", 10, 0x01},
                 Case{"the unpacked length", 15, 0x01}, Case{"the CRC", 12, 0x40},
                 Case{"a fixed byte", 2, 0x01}, Case{"the unused low bits of the length", 14, 0x01}}) {
    std::vector<std::uint8_t> damaged = f.executable;
    // The stream length is split: its low 16 bits are at header byte 10 and its high byte is at 9.
    const std::size_t stream_end = member + 17 + platform::load_u16(damaged.data() + member + 10) +
                                   (std::size_t{damaged[member + 9]} << 16);
    damaged[c.at == 0 ? stream_end - 1 : member + c.at] ^= c.mask;
    write_file(f.program, damaged);
    error.clear();
    const FileSource source = f.open(error);
    // Opening reads only the directory, so damage inside a member goes unnoticed until that member
    // is loaded.
    ASSERT_TRUE(error.empty()) << c.what << ": " << error;
    platform::Arena arena(1 << 20);
    // An earlier block makes a release too many show up as well as one too few.
    ASSERT_TRUE(arena.allocate(100, "earlier"));
    EXPECT_EQ(source.load("map.scf", arena, error).data, nullptr) << c.what;
    // rfind from position 0 tests for a prefix; the reason in the brackets may differ from case to
    // case.
    EXPECT_EQ(error.rfind("    \xFE" " File Damaged : MAP.SCF (", 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // 100 bytes round up to one granule of 4096. Nothing else may be listed, so the failed load
    // has given back whatever it took.
    EXPECT_EQ(arena.describe(), "earlier:4096") << c.what;
    // The other member is untouched and still loads.
    arena.release_last();
    error.clear();
    EXPECT_EQ(contents(source.load("MORCEAU1.MXM", arena, error)), f.song) << c.what;
    EXPECT_TRUE(error.empty()) << c.what;
  }
}

// Walks over the members, header, directory and trailer alike. A flip counts as caught when the
// directory reads as damaged, or when at least one of the two members is not found or fails to
// load.
TEST(ArchiveFileSource, EverySingleBitFlipBehindTheProgramImageIsCaught) {
  const std::vector<std::uint8_t> first = bytes_of("first member, first member, first");
  const std::vector<std::uint8_t> second = picture_like(600);
  const std::vector<std::uint8_t> executable = archive_test::executable_with({{"ONE.SCF", first}, {"TWO.MXM", second}});
  for (std::size_t at = archive_test::tiny_elf_image().size(); at < executable.size(); ++at) {
    // Each byte is tried twice, with its lowest and its highest bit flipped.
    for (std::uint8_t mask : {0x01, 0x80}) {
      std::vector<std::uint8_t> damaged = executable;
      damaged[at] ^= mask;
      MemoryFile file(damaged);
      const ArchiveReading reading = read_archive(file);
      if (reading.state == ArchiveState::damaged) continue;
      // Damage may not pass for a missing archive: the state none fails the test here.
      ASSERT_EQ(reading.state, ArchiveState::present) << at;
      platform::Arena arena(1 << 20);
      bool caught = false;
      for (const char* name : {"one.scf", "two.mxm"}) {
        std::string error;
        const ArchiveEntry* entry = find_entry(reading.directory, name);
        // A flip that changes a stored name can make the lookup fail; the empty LoadedFile then
        // has null data and counts as caught.
        const platform::LoadedFile loaded =
            entry != nullptr ? load_archive_member(file, *entry, name, arena, error) : platform::LoadedFile{};
        caught = caught || loaded.data == nullptr;
      }
      EXPECT_TRUE(caught) << "byte " << at << " mask " << int{mask};
    }
  }
}

TEST(ArchiveFileSource, DamagedArchiveOrMissingExecutableStopsAtOpening) {
  Fixture f("archive-open");
  std::string error;
  std::vector<std::uint8_t> cut = f.executable;
  // Half the file loses the trailer and the directory but keeps bytes behind the program image, so
  // it is damage and not a plain program.
  cut.resize(cut.size() / 2);
  write_file(f.program, cut);
  f.open(error);
  EXPECT_EQ(error.rfind("    \xFE" " Archive Damaged : " + f.program + " (", 0), 0u) << error;

  error.clear();
  FileSource::open(environment_for(f.dir + "/gone"), "", error);
  // The host's own path, as it is: upper-casing it would name a file that does not exist.
  EXPECT_EQ(error, "    \xFE" " File Not Found : " + f.dir + "/gone");
}

TEST(ArchiveFileSource, ProgramPathIsTheStringAfterTheCountWordEvenWithAByteOneBeforeIt) {
  // The path follows the empty string that ends the variables and a count word of 1. The byte 1
  // inside B must not be taken for that word.
  EXPECT_EQ(program_path(environment_for("/opt/zephyra", {"A=1", "B=\x01\x02", "windir=C:\\WINDOWS"})), "/opt/zephyra");
  EXPECT_EQ(program_path(environment_for("/opt/zephyra")), "/opt/zephyra");
  // A block that ends before any count word or path gives an empty path.
  EXPECT_EQ(program_path(bytes_of("A=1")), "");
  EXPECT_EQ(program_path({}), "");
}

TEST(ArchiveFileSource, WithoutAnArchiveFilesComeFromTheDiskPackedOrPlain) {
  Fixture f("archive-disk");
  const std::vector<std::uint8_t> picture = picture_like(30000);
  std::vector<std::uint8_t> packed;
  ASSERT_TRUE(pack_file(picture.data(), picture.size(), "dlz", packed));
  write_file(f.dir + "/gfx1.scf", packed);
  // Stored in upper case but requested below in lower case, so the folder lookup has to bridge the
  // difference.
  write_file(f.dir + "/TXT1.SCF", bytes_of("plain bytes"));
  std::vector<std::uint8_t> cut = packed;
  // The start still marks the file as packed, so the missing tail must be reported as damage and
  // not loaded as plain bytes.
  cut.resize(cut.size() - 10);
  write_file(f.dir + "/cut.scf", cut);

  std::string error;
  // A data folder: the archive is not consulted.
  const FileSource from_folder = f.open(error, f.dir);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(from_folder.has_archive());
  platform::Arena arena(1 << 20);
  EXPECT_EQ(contents(from_folder.load("gfx1.scf", arena, error)), picture);
  EXPECT_EQ(arena.blocks().size(), 1u);
  EXPECT_EQ(contents(from_folder.load("txt1.scf", arena, error)), bytes_of("plain bytes"));
  EXPECT_EQ(from_folder.load("cut.scf", arena, error).data, nullptr);
  EXPECT_EQ(error.rfind("    \xFE" " File Damaged : CUT.SCF (", 0), 0u) << error;
  // MAP.SCF is in the executable's archive but not in the folder, so not finding it proves that
  // the archive is left out.
  from_folder.load("map.scf", arena, error);
  EXPECT_EQ(error, "    \xFE" " File Not Found : MAP.SCF");

  // An executable without an archive: names as given, relative to the current folder.
  write_file(f.program, archive_test::tiny_elf_image());
  const FileSource plain_program = f.open(error);
  EXPECT_FALSE(plain_program.has_archive());
  // The full path is needed here because no data folder is given to search.
  EXPECT_EQ(contents(plain_program.load(f.dir + "/gfx1.scf", arena, error)), picture);
}

TEST(ArchiveFileSource, RefusedBlocksAreReportedAsShortMemory) {
  Fixture f("archive-memory");
  std::string error;
  const FileSource source = f.open(error);
  platform::Arena arena(64 * 1024);  // the file fits, the input buffer beside it does not
  EXPECT_EQ(source.load("map.scf", arena, error).data, nullptr);
  // A refused block has its own message, so short memory is not mistaken for a damaged or absent
  // file.
  EXPECT_EQ(error.rfind("    \xFE" " Not Enough Memory : MAP.SCF (", 0), 0u) << error;
  EXPECT_TRUE(arena.blocks().empty());
}

}  // namespace
