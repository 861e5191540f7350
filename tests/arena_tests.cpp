#include "platform/arena.h"

#include <gtest/gtest.h>

namespace {

using platform::Arena;

TEST(Arena, RoundsEveryBlockUpTo4096Bytes) {
  Arena arena(1 << 20);
  struct Case { std::uint32_t asked, held; };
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

}  // namespace
