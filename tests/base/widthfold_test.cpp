#include "base/widthfold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldFullWidth, TakesFullWidthFormsAsTheAsciiTheyStandFor) {
  const struct {
    std::string typed;
    std::string folded;
  } cases[] = {
      {"１２", "12"},
      {"－５", "-5"},
      {"＋７", "+7"},
      {"−５", "-5"},  // U+2212, the minus sign some input methods give
      {"＄１Ｆ", "$1F"},
      {"０ｘ１ｆ", "0x1f"},
      {"ｘ１Ｆ", "x1F"},
      {"　４２　", " 42 "},  // U+3000
      {"！", "!"},           // U+FF01, the first folded form
      {"～", "~"},           // U+FF5E, the last
      {"＿", "_"},           // U+FF3F and U+FF40, where the second byte changes
      {"｀", "`"},
      {"12", "12"},
      {"", ""},
      {"abc 9", "abc 9"},
      // Left as they are: the forms beyond U+FF5E, other symbols, katakana and kanji.
      {"｟｡ｱﾚﾍﾞﾙ", "｟｡ｱﾚﾍﾞﾙ"},
      {"統制率＝３７", "統制率=37"},
      {"‐―ー", "‐―ー"},
      // Bytes that are no valid UTF-8 are copied, and a cut-off form is not folded.
      {"\xEF\xBC", "\xEF\xBC"},
      {"\xFF\xEF\xBC\x91",
       "\xFF"
       "1"},
      {"\xBC\x91", "\xBC\x91"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(velstora::FoldFullWidth(c.typed), c.folded);
  }
}

}  // namespace
