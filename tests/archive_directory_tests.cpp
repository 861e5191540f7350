/*
 * Checks how an archive's directory behind a program image is built, read back, searched and
 * rejected when damaged. Most tests build an executable in memory with executable_with and pass it
 * to read, which returns the state, the problem text and the directory. The damage tests start
 * from layout, which finds the header and directory by position, and alter single fields of a
 * copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "platform/archive/archive_directory.h"
#include "platform/archive/byte_file.h"
#include "platform/integer.h"

namespace {

using namespace platform::archive;
using archive_test::bytes_of;
using archive_test::executable_with;

ArchiveReading read(const std::vector<std::uint8_t>& executable) {
  MemoryFile file(executable);
  return read_archive(file);
}

// The two names cover both ends of the 12-byte name field: MAP.SCF leaves zeros behind it,
// CODASONG.MXM fills it with no zero at all.
std::vector<ArchiveMember> two_members() {
  return {{"MAP.SCF", bytes_of("map bytes map bytes")}, {"CODASONG.MXM", bytes_of("a twelve-character name")}};
}

TEST(ArchiveDirectory, KeySequenceIsFixedBecauseStoredExecutablesDependOnIt) {
  // The first key bytes from the start value 0x6E: rotate left 3, exclusive-or 0xB1, add 0x4F.
  std::vector<std::uint8_t> zeros(4, 0);
  // Scrambling zeros lays the key itself bare. 0x6E rotates to 0x73, the exclusive-or gives 0xC2,
  // and adding 0x4F gives 0x111, of which the byte 0x11 is kept.
  scramble_directory(zeros.data(), zeros.size());
  EXPECT_EQ(zeros, (std::vector<std::uint8_t>{0x6E, 0x11, 0x88, 0x44}));
  // One 20-byte entry: the name in bytes 0 to 11, the member size at 12 and the member offset at
  // 16.
  std::vector<std::uint8_t> entry = {'M', 'A', 'P', '.', 'S', 'C', 'F', 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x80, 0, 0, 0};
  const std::vector<std::uint8_t> plain = entry;
  scramble_directory(entry.data(), entry.size());
  EXPECT_NE(entry, plain);
  // The second call undoes the first, which works only because the key starts over with each call.
  scramble_directory(entry.data(), entry.size());
  EXPECT_EQ(entry, plain);
}

TEST(ArchiveDirectory, BuiltArchiveReadsBackWithItsMembersInOrder) {
  const std::vector<std::uint8_t> executable = executable_with(two_members());
  const ArchiveReading reading = read(executable);
  ASSERT_EQ(reading.state, ArchiveState::present) << reading.problem;
  ASSERT_EQ(reading.directory.entries.size(), 2u);
  EXPECT_EQ(reading.directory.entries[0].name_view(), "MAP.SCF");
  // The first member begins right where the program image ends.
  EXPECT_EQ(reading.directory.entries[0].member_offset, archive_test::tiny_elf_image().size());
  EXPECT_EQ(reading.directory.entries[1].name_view(), "CODASONG.MXM");
  // The last four bytes of the executable are the trailer, which leads a reader back to the
  // header.
  EXPECT_EQ(platform::load_u32(executable.data() + executable.size() - 4), reading.directory.header_offset);
  // A 20-byte header, two 20-byte entries and the 4-byte trailer: 64 bytes from the header to the
  // end of the file.
  EXPECT_EQ(reading.directory.header_offset + 20u + 2 * 20u + 4u, executable.size());
}

TEST(ArchiveDirectory, FindEntryTakesTheNameAfterAnyPathInAnyCaseAndNothingNear) {
  ArchiveDirectory directory = read(executable_with(two_members())).directory;
  struct Case {
    const char* request;
    const char* found;  // nullptr: none
  };
  // Backslash and colon end a path but a forward slash does not, so data/map.scf finds nothing. A
  // trailing backslash leaves an empty name, and a name one character too short or too long is no
  // match.
  for (Case c : {Case{"map.scf", "MAP.SCF"}, Case{"MAP.SCF", "MAP.SCF"}, Case{"data\\map.scf", "MAP.SCF"},
                 Case{"c:map.scf", "MAP.SCF"}, Case{"c:\\demo\\Map.Scf", "MAP.SCF"}, Case{"codasong.mxm", "CODASONG.MXM"},
                 Case{"MAP.SC", nullptr}, Case{"MAP.SCFX", nullptr}, Case{"map.scf\\", nullptr}, Case{"", nullptr},
                 Case{"data/map.scf", nullptr}, Case{"CODASONG.MXMX", nullptr}}) {
    const ArchiveEntry* entry = find_entry(directory, c.request);
    if (c.found == nullptr) {
      EXPECT_EQ(entry, nullptr) << c.request;
    } else {
      ASSERT_NE(entry, nullptr) << c.request;
      EXPECT_EQ(entry->name_view(), c.found) << c.request;
    }
  }
}

// The builder refuses duplicate names, so this directory is put together by hand.
TEST(ArchiveDirectory, FirstOfTwoEqualNamesWins) {
  ArchiveDirectory directory;
  for (std::uint32_t offset : {100u, 200u}) {
    ArchiveEntry entry;
    std::copy_n("A.B", 3, entry.name.begin());
    entry.member_offset = offset;
    directory.entries.push_back(entry);
  }
  EXPECT_EQ(find_entry(directory, "a.b")->member_offset, 100u);
}

TEST(ArchiveDirectory, ExecutablesWithoutAnArchiveHaveNone) {
  // Bytes that are neither an ELF image nor followed by an archive count as having none, not as
  // damaged.
  std::vector<std::uint8_t> no_elf = bytes_of("MZ just some program bytes, no archive behind them");
  EXPECT_EQ(read(no_elf).state, ArchiveState::none);
  EXPECT_EQ(read({}).state, ArchiveState::none);
  EXPECT_EQ(read(archive_test::tiny_elf_image()).state, ArchiveState::none);
}

// Byte positions in the built executable of two members.
struct Layout {
  std::vector<std::uint8_t> bytes;
  std::size_t header;
  std::size_t directory;
};

Layout layout() {
  Layout l{executable_with(two_members()), 0, 0};
  // Found through the trailer, just as a reader finds it.
  l.header = platform::load_u32(l.bytes.data() + l.bytes.size() - 4);
  l.directory = l.header + 20;
  return l;
}

// Changes a directory field as stored (scrambled), by unscrambling, editing and scrambling again.
std::vector<std::uint8_t> with_directory_field(Layout l, std::size_t at, std::uint32_t value, int width) {
  std::uint8_t* dir = l.bytes.data() + l.directory;
  // Both entries, 40 bytes, go through in one call because the key runs on from the first entry
  // into the second.
  scramble_directory(dir, 40);
  if (width == 4) platform::store_u32(dir + at, value);
  else dir[at] = static_cast<std::uint8_t>(value);
  scramble_directory(dir, 40);
  return l.bytes;
}

TEST(ArchiveDirectory, DamagedDirectoriesAndCutExecutablesAreDamageNotAMissingArchive) {
  const Layout l = layout();
  std::vector<std::uint8_t> too_many = l.bytes;
  // The entry count starts at header byte 4; 65 is one above the limit.
  too_many[l.header + 4] = 65;
  std::vector<std::uint8_t> one_more = l.bytes;
  // Two entries are stored, so a third would need 20 bytes where only the 4-byte trailer is left.
  one_more[l.header + 4] = 3;
  std::vector<std::uint8_t> cut = l.bytes;
  // Of the 64 bytes from the header on, 34 remain, so the last four, read as the trailer, are
  // really scrambled directory bytes.
  cut.resize(cut.size() - 30);
  std::vector<std::uint8_t> trailer_flipped = l.bytes;
  trailer_flipped[trailer_flipped.size() - 4] ^= 0x01;
  std::vector<std::uint8_t> header_flipped = l.bytes;
  header_flipped[l.header + 1] ^= 0x20;
  std::vector<std::uint8_t> reserved_flipped = l.bytes;
  reserved_flipped[l.header + 19] ^= 0x80;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // The directory cases edit the first entry, MAP.SCF. Its name ends with the zero at byte 7, so
  // an X at byte 10 lies in what must be zero padding.
  const std::vector<Case> cases = {
      {"more than 64 entries", too_many},
      {"a count that overruns the trailer", one_more},
      {"cut short", cut},
      {"trailer flipped", trailer_flipped},
      {"header signature flipped", header_flipped},
      {"reserved header byte flipped", reserved_flipped},
      {"member offset past the header", with_directory_field(l, 16, 0x7FFFFFF0, 4)},
      {"member size past the header", with_directory_field(l, 12, 0x10000, 4)},
      {"member size below a header", with_directory_field(l, 12, 3, 4)},
      {"garbage behind a name's zero", with_directory_field(l, 10, 'X', 1)},
      {"empty name", with_directory_field(l, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    const ArchiveReading reading = read(c.bytes);
    EXPECT_EQ(reading.state, ArchiveState::damaged) << c.what;
    EXPECT_FALSE(reading.problem.empty()) << c.what;
  }
}

// An archive without members still has its header and trailer, which sets it apart from a bare
// program image.
TEST(ArchiveDirectory, EmptyArchiveIsPresentWithNoEntries) {
  const ArchiveReading reading = read(executable_with({}));
  EXPECT_EQ(reading.state, ArchiveState::present);
  EXPECT_TRUE(reading.directory.entries.empty());
}

TEST(ArchiveDirectory, BuilderRefusesNamesTheDirectoryCannotHoldOrFind) {
  std::vector<std::uint8_t> out;
  std::string error;
  // In order: a base name over eight characters, an extension over three, lower case, two dots, no
  // base name, no extension after the dot, a path, and nothing at all.
  for (const char* bad : {"TOOLONGNAME.SCF", "MAP.SCFX", "map.scf", "A.B.C", ".SCF", "MAP.", "SUB\\MAP.SCF", ""}) {
    EXPECT_FALSE(build_archive({}, {{bad, {}}}, out, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_FALSE(build_archive({}, {{"A.B", {}}, {"A.B", {}}}, out, error));
  std::vector<ArchiveMember> many(65, ArchiveMember{"", {}});
  // F0 to F64 are all valid and distinct, so the count of 65 is the only ground for refusal;
  // dropping one leaves the permitted 64.
  for (std::size_t i = 0; i < many.size(); ++i) many[i].name.append("F").append(std::to_string(i));
  EXPECT_FALSE(build_archive({}, many, out, error));
  many.pop_back();
  EXPECT_TRUE(build_archive({}, many, out, error)) << error;
  EXPECT_EQ(archive_name("codasong.mxm"), "CODASONG.MXM");
  EXPECT_EQ(archive_name("menu3"), "MENU3");
}

TEST(ArchiveDirectory, RebuildingKeepsOnlyTheProgramImage) {
  const std::vector<std::uint8_t> first = executable_with(two_members());
  MemoryFile file(first);
  // The size returned stops where the archive begins, so a rebuild that keeps that many bytes
  // drops the old archive.
  EXPECT_EQ(program_image_bytes(file), archive_test::tiny_elf_image().size());
  std::vector<std::uint8_t> plain = bytes_of("not an ELF file");
  std::vector<std::uint8_t> rebuilt;
  std::string error;
  // With no ELF image to measure, the boundary has to come from the archive itself.
  ASSERT_TRUE(build_archive(plain, two_members(), rebuilt, error));
  MemoryFile rebuilt_file(rebuilt);
  EXPECT_EQ(program_image_bytes(rebuilt_file), plain.size());
}

}  // namespace
