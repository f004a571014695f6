/*
 * Pins down the text helpers behind the command line's output: column widths of UTF-8 text, JSON
 * string quoting and table layout. The first two tests walk input and expected-result pairs; the
 * last prints a whole table, whose padding counts display columns, not bytes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/json.h"
#include "cli/table.h"
#include "cli/textwidth.h"

namespace {

using velstora::cli::Align;
using velstora::cli::DisplayWidth;
using velstora::cli::JsonString;
using velstora::cli::TextTable;

TEST(DisplayWidth, WideCharactersTakeTwoColumnsHalfWidthKatakanaOne) {
  const struct {
    std::string text;
    // Columns, not bytes or characters: 航海ﾚﾍﾞﾙ is 2*2 + 4*1 = 8. A byte that is not valid UTF-8
    // counts as one.
    std::size_t width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"ジョアン", 8},
      {"ﾚﾍﾞﾙ", 4},
      {"航海ﾚﾍﾞﾙ", 8},
      {"統制率", 6},
      {"ＡＢ", 4},
      {"-128", 4},
      {"\xFF"
       "a",
       2},
      {"\xE3\x81", 2},
      {"か\xE3\x82\x99", 2},  // a combining sound mark adds nothing
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsOutputValidUtf8) {
  // Each invalid byte becomes its own U+FFFD, so the three-byte surrogate gives three.
  const struct {
    std::string text, json;
  } cases[] = {
      {"", "\"\""},
      {"KOUKAI2.DAT", "\"KOUKAI2.DAT\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\n\r\t\x01\x1F\x7F", "\"\\n\\r\\t\\u0001\\u001f\x7F\""},
      {"戦術ﾚﾍﾞﾙ", "\"戦術ﾚﾍﾞﾙ\""},
      {"😀", "\"😀\""},
      // Not UTF-8: a lone byte, a cut sequence, an overlong form, a surrogate.
      {"a\xFFz", "\"a\xEF\xBF\xBDz\""},
      {"\xE3\x81", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(TextTable, AlignsColumnsByDisplayWidthWithoutTrailingBlanks) {
  TextTable table({{"名前", Align::Left}, {"n", Align::Right}, {"ﾒﾓ", Align::Left}});
  table.AddRow({"アル", "5", ""});
  table.AddRow({"a", "-128", "x"});
  std::ostringstream out;
  table.Print(out);
  // The middle column is four wide for -128, so n gets three blanks after the two-blank gap; the
  // empty last cell adds nothing after 5.
  EXPECT_EQ(out.str(),
            "名前     n  ﾒﾓ\n"
            "アル     5\n"
            "a     -128  x\n");
}

}  // namespace
