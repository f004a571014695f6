#include "platform/widthfold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldFullWidth, TakesFullWidthAsciiMinusAndIdeographicSpaceAsAscii) {
  const struct {
    std::string text, folded;
  } cases[] = {
      {"１２", "12"},
      {"－５", "-5"},
      {"＋７", "+7"},
      {"\u22125", "-5"},  // the minus sign some input methods give
      {"＄１Ｆ", "$1F"},
      {"０ｘ１ｆ", "0x1f"},
      {"\u3000４２\u3000", " 42 "},
      {"！", "!"},  // U+FF01, the first
      {"～", "~"},  // U+FF5E, the last
      {"統制率＝９０", "統制率=90"},
      {"\xEF\xBC\x91\x80", "1\x80"},  // a stray continuation byte after it stays
      {"12", "12"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(velstora::FoldFullWidth(c.text), c.folded) << c.text;
}

TEST(FoldFullWidth, KeepsEverythingElseByteForByte) {
  const std::string kept[] = {
      "航海ﾚﾍﾞﾙ",            // half-width katakana (U+FF61 ...) are no ASCII forms
      "航海レベル",          // nor are full-width katakana
      "\uFF00\uFF5F\uFFE5",  // just outside the range, and the full-width yen sign
      "\u2211\u2213",        // beside the minus sign
      "\xEF\xBC",            // a sequence cut short at the end
      "\xEF(\x91",           // a lead byte whose next byte is no continuation
      "\xC0\xA1",            // an over-long two-byte form is no full-width form either
      std::string("a\0b", 3),
  };
  for (const auto& text : kept) EXPECT_EQ(velstora::FoldFullWidth(text), text) << text;
}

}  // namespace
