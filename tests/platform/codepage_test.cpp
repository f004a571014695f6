/*
 * Checks how many bytes CharLength counts for the character at a position, in Shift JIS and in
 * UTF-8, and that the code page setting steers calls that name no code page.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velstora::CharLength;

// The bytes sit on both sides of the lead ranges: 0x81 to 0x9F and 0xE0 to 0xFC take two, while
// 0x80, 0xA0, 0xDF and 0xFD stand alone.
TEST(CharLength, ShiftJisLeadBytesTakeTheNextByte) {
  struct Case {
    std::string text;
    std::size_t at, length;
  } cases[] = {
      {"\x83\x5C", 0, 2},  {"\x95\x5C", 0, 2}, {"\x81\x40", 0, 2}, {"\x9F\x40", 0, 2},
      {"\xE0\x40", 0, 2},  {"\xFC\xFC", 0, 2}, {"\x80\x40", 0, 1}, {"\xA0\x40", 0, 1},
      {"\xB1\x40", 0, 1},  {"\xDF\x40", 0, 1}, {"\xFD\x40", 0, 1}, {"\\\x5C", 0, 1},
      {"A\x83", 1, 1},  // a lead byte at the end never reaches past it
      {"A\x83\x5C", 1, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CharLength(c.text, c.at, CodePage::ShiftJis), c.length) << c.text;
}

// An ASCII byte cuts a sequence short: F0 9F 98 before a backslash gives 3, not 4.
TEST(CharLength, Utf8GoesByTheLeadByteButNeverPastTheEndOrAnAsciiByte) {
  struct Case {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"A", 1},
      {"\xC3\xA9", 2},
      {"ソ", 3},
      {"表", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xE3\x82", 2},
      {"\xE3\\x", 1},
      {"\x80", 1},
      {"\xFF\x80", 1},
      {"\xC0\x80", 1},
      {"\xF0\x9F\x98\\", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(CharLength(c.text, 0, CodePage::Utf8), c.length) << c.text;
}

TEST(SystemCodePage, IsSettable) {
  SystemCodePage();  // chosen from the locale first; a setting overrides it
  SetSystemCodePage(CodePage::ShiftJis);
  EXPECT_EQ(SystemCodePage(), CodePage::ShiftJis);
  // 0x83 leads a pair in Shift JIS but cannot begin a UTF-8 character, hence 2 here and 1 below.
  EXPECT_EQ(CharLength("\x83\x5C", 0), 2u);
  SetSystemCodePage(CodePage::Utf8);
  EXPECT_EQ(SystemCodePage(), CodePage::Utf8);
  EXPECT_EQ(CharLength("\x83\x5C", 0), 1u);
}

}  // namespace
