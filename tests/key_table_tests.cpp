// The one key table both real-time hosts read: a key found by its USB usage (SDL's scancode) and
// by its browser name gives the same set-1 make code and BIOS character.
#include <gtest/gtest.h>

#include "platform/key_table.h"

namespace {

struct KeyCase {
  int usage;
  const char* code;
  std::uint8_t make;
  std::uint8_t ascii;
};

const KeyCase key_cases[] = {
    {0x04, "KeyA", 0x1E, 'a'},        {0x1D, "KeyZ", 0x2C, 'z'},         {0x1E, "Digit1", 0x02, '1'},
    {0x27, "Digit0", 0x0B, '0'},      {0x29, "Escape", 0x01, 0x1B},      {0x28, "Enter", 0x1C, 0x0D},
    {0x58, "NumpadEnter", 0x1C, 0x0D}, {0x3A, "F1", 0x3B, 0},             {0x3E, "F5", 0x3F, 0},
    {0x44, "F11", 0x57, 0},           {0x52, "ArrowUp", 0x48, 0},        {0x60, "Numpad8", 0x48, 0},
    {0xE1, "ShiftLeft", 0x2A, 0},     {0xE5, "ShiftRight", 0x36, 0},     {0x2C, "Space", 0x39, ' '},
    {0x56, "NumpadSubtract", 0x4A, '-'},
    // Keys the keyboard of the time did not have.
    {0x65, "ContextMenu", 0, 0},      {0xE3, "MetaLeft", 0, 0},
};

TEST(KeyTable, AKeyByUsageAndByBrowserNameGivesItsSet1Codes) {
  for (const KeyCase& c : key_cases) {
    const platform::KeyCodes by_usage = platform::set1_codes_of_usage(c.usage);
    const platform::KeyCodes by_code = platform::set1_codes_of_code(c.code);
    EXPECT_EQ(by_usage.make, c.make) << c.code;
    EXPECT_EQ(by_usage.ascii, c.ascii) << c.code;
    EXPECT_EQ(by_code.make, by_usage.make) << c.code;
    EXPECT_EQ(by_code.ascii, by_usage.ascii) << c.code;
  }
}

TEST(KeyTable, NamesMatchWholeAndExactly) {
  EXPECT_EQ(platform::set1_codes_of_code("").make, 0);
  EXPECT_EQ(platform::set1_codes_of_code("keya").make, 0);
  EXPECT_EQ(platform::set1_codes_of_code("KeyA ").make, 0);
  EXPECT_EQ(platform::set1_codes_of_code("F1").make, 0x3B);
  EXPECT_EQ(platform::set1_codes_of_code("F10").make, 0x44);
}

}  // namespace
