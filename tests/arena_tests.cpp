/*
 * Exercises the arena as a stack of blocks held in units of 4096 bytes: a request yields zeroed
 * memory or a refusal that carries the largest free size, and release_last gives back the newest
 * block. Each test builds its own arena, so nothing carries over between them. The last test asks
 * the kernel which pages are resident, so it needs a system that offers mincore.
 */
#include "platform/arena.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

using platform::Arena;

TEST(Arena, RoundsEveryBlockUpTo4096Bytes) {
  Arena arena(1 << 20);
  struct Case { std::uint32_t asked, held; };
  // The blocks pile up in one arena, so each is measured by the drop in free space: 4097 bytes
  // spill into a second unit and hold 8192, while a request for 0 succeeds and takes nothing.
  for (Case c : {Case{1, 4096}, Case{4096, 4096}, Case{4097, 8192}, Case{100000, 102400}, Case{0, 0}}) {
    const std::uint32_t before = arena.largest_free();
    ASSERT_TRUE(arena.allocate(c.asked, "b")) << c.asked;
    EXPECT_EQ(before - arena.largest_free(), c.held) << c.asked;
  }
}

TEST(Arena, RefusalReportsTheLargestFreeBlockAndChangesNothing) {
  Arena arena(64 * 4096);
  ASSERT_TRUE(arena.allocate(10 * 4096, "a"));
  const auto refused = arena.allocate(60 * 4096, "too big");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.largest_free, 54u * 4096);
  EXPECT_EQ(arena.blocks().size(), 1u);
}

TEST(Arena, ReleasesNewestFirstAndReusesTheSpace) {
  Arena arena(16 * 4096);
  auto a = arena.allocate(4096, "a");
  auto b = arena.allocate(4096, "b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(arena.describe(), "a:4096,b:4096");
  EXPECT_TRUE(arena.release_last());
  auto c = arena.allocate(100, "c");
  EXPECT_EQ(c.data, b.data);
  EXPECT_EQ(arena.describe(), "a:4096,c:4096");
  EXPECT_TRUE(arena.release_last());
  EXPECT_TRUE(arena.release_last());
  EXPECT_FALSE(arena.release_last());
}

TEST(Arena, NewBlocksAreZeroFilledEvenWhereAnOldBlockWrote) {
  Arena arena(4 * 4096);
  auto a = arena.allocate(4096, "a");
  a.data[17] = 0xAB;
  arena.release_last();
  auto b = arena.allocate(4096, "b");
  EXPECT_EQ(b.data[17], 0);
}

TEST(Arena, ABlockReachingPastWrittenMemoryIsZeroThroughout) {
  Arena arena(8 * 4096);
  auto a = arena.allocate(2 * 4096, "a");
  // Only the first 8192 bytes are dirtied, so the next block spans both memory that needs clearing
  // and 12288 bytes never written.
  std::fill(a.data, a.data + 2 * 4096, 0x5A);
  arena.release_last();
  auto b = arena.allocate(5 * 4096, "b");
  EXPECT_TRUE(std::all_of(b.data, b.data + 5 * 4096, [](std::uint8_t v) { return v == 0; }));
}

// A block nobody writes, like the start-up memory probe's, costs no memory: its pages are not
// even touched to clear them.
TEST(Arena, ABlockThatIsNeverWrittenLeavesItsPagesUntouched) {
  constexpr std::uint32_t bytes = 48u << 20;
  Arena arena(bytes + (1u << 20));
  auto probe = arena.allocate(bytes, "memory probe");
  ASSERT_TRUE(probe);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // mincore needs a page-aligned start, so the address is rounded down and the span grows by the
  // difference.
  const auto first = reinterpret_cast<std::uintptr_t>(probe.data) / page * page;
  const std::size_t span = reinterpret_cast<std::uintptr_t>(probe.data) + bytes - first;
  std::vector<unsigned char> resident((span + page - 1) / page);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(first), span, resident.data()), 0);
  const auto touched = std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
  EXPECT_LT(touched, static_cast<std::ptrdiff_t>(resident.size() / 100)) << touched << " of " << resident.size() << " pages";
}

}  // namespace
