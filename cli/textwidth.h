#pragma once

#include <cstddef>
#include <string_view>

namespace velstora::cli {

// Columns a terminal gives one code point: 2 for East Asian wide and full-width characters
// (kana, kanji, full-width forms), 0 for combining marks, 1 otherwise (half-width katakana too).
int CodePointWidth(char32_t c);

// Columns of a UTF-8 text; a byte that starts no valid sequence counts as one column.
std::size_t DisplayWidth(std::string_view utf8);

// The code point that starts at utf8[at] and its length in bytes. A byte that starts no valid
// sequence (cut, overlong, surrogate) gives U+FFFD, length 1 and Valid false.
struct Decoded {
  char32_t CodePoint;
  std::size_t Length;
  bool Valid;
};
Decoded DecodeUtf8(std::string_view utf8, std::size_t at);

}  // namespace velstora::cli
