/*
 * Pins down the conversions between text and 32-bit integers, and the trimming of text. Accepted
 * and refused inputs stand in tables, and each row is traced by its text, so a failure names the
 * row. The last test chains IntToStr and StrToInt, because a byte shown as signed text has to come
 * back as the same byte.
 */
#include "base/sysutils.h"
#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace std::string_literals;

std::string Refusal(const std::string& text) {
  return "'" + text + "' は整数ではありません";
}

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+7", 7},
      {"007", 7},
      {"-1", -1},
      {"255", 255},
      {"300", 300},
      {"-129", -129},
      {"2147483647", INT32_MAX},
      {"+2147483647", INT32_MAX},
      {"-2147483647", -INT32_MAX},
      {"00000000000002147483647", INT32_MAX},
      {"-00000000000002147483647", -INT32_MAX},
      {"   42", 42},  // leading blanks are skipped
      {"$1F", 0x1F},
      {"x1f", 0x1F},
      {"X1F", 0x1F},
      {"0x1f", 0x1F},
      {"0X1F", 0x1F},
      {"$0", 0},
      {"$aBcD", 0xABCD},
      {"$7FFFFFFF", INT32_MAX},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFE", -2},
      {"$000000000001", 1},  // leading zeros are no significant digits
      {"0x0000000FFFFFFFF", -1},
      {"  $10", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(standin::StrToInt(c.text), c.value);
  }
}

// Decimal text is held to plus or minus INT32_MAX, so -2147483648 is refused although $80000000
// yields that very value. Hexadecimal takes a bare 32-bit pattern of at most eight significant
// digits, and no sign before its prefix.
TEST(StrToInt, RefusesEverythingElseQuotingTheTextLiterally) {
  // Elements are std::string, not char pointers, so that "1\0"s keeps its two bytes.
  const std::string cases[] = {
      "",
      "   ",
      "abc",
      "1 2",
      "12a",
      "12 ",  // trailing blanks are the caller's to trim
      "+",
      "-",
      "$",
      "x",
      "0x",
      "-$10",
      "+$10",
      "-0x10",
      "$-1",
      "$ 1",
      "$G",
      "0x1G",
      "00x1",
      "--1",
      "+-1",
      "1.5",
      "1e3",
      "2147483648",
      "-2147483648",
      "4294967297",  // would wrap to 1 in 32-bit arithmetic
      "99999999999999999999999999",
      "$100000000",
      "0x123456789",
      "１２",  // full-width digits
      "\t1",
      "1\0"s,  // an embedded NUL ends nothing
      "%s%d",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    try {
      standin::StrToInt(text);
      ADD_FAILURE() << "accepted";
    } catch (const standin::EConvertError& e) {
      EXPECT_EQ(e.Message(), Refusal(text));
    }
  }
}

// Bytes from 0x00 to 0x20 go, at the ends only. UTF-8 bytes of Japanese text are 0x80 or more and
// must stay; compared as signed chars they would be negative and count as blanks, which the kana
// row would catch.
TEST(Trim, RemovesBytesUpToBlankFromBothEndsOnly) {
  const struct {
    std::string text, trimmed;
  } cases[] = {
      {"", ""},
      {" \t\r\n\x01 ", ""},
      {"  42  ", "42"},
      {"\x1f"
       "1 2\x20",
       "1 2"},
      {"　1", "　1"},  // a full-width blank is a character, not a blank
      {"\x7f"
       "a\x7f",
       "\x7f"
       "a\x7f"},
      {"ﾚﾍﾞﾙ", "ﾚﾍﾞﾙ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(standin::Trim(c.text), c.trimmed);
  }
}

TEST(IntToStr, WritesPlainSignedDecimal) {
  EXPECT_EQ(standin::IntToStr(0), "0");
  EXPECT_EQ(standin::IntToStr(100), "100");
  EXPECT_EQ(standin::IntToStr(-56), "-56");
  EXPECT_EQ(standin::IntToStr(INT32_MAX), "2147483647");
  EXPECT_EQ(standin::IntToStr(INT32_MIN), "-2147483648");
}

// What the sheet shows for a byte must bring back that byte.
TEST(ByteText, EveryByteValueSurvivesTextAndBack) {
  for (int b = 0; b < 256; ++b) {
    // For b = 200 the cast gives -56, the text is "-56", and the way back through uint8_t gives
    // 200 again.
    const auto shown = standin::IntToStr(static_cast<int8_t>(b));
    EXPECT_EQ(shown, std::to_string(b < 128 ? b : b - 256));
    EXPECT_EQ(static_cast<uint8_t>(standin::StrToInt(shown)), b) << shown;
  }
}

}  // namespace
