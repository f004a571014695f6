/*
 * Decodes UTF-8 and works out how many terminal columns a text takes. Callers step through a text
 * by the Length that DecodeUtf8 returns, which is at least 1 even for bad input, so their loops
 * end.
 */
#include "cli/textwidth.h"

namespace velstora::cli {

// at must be less than the size of utf8, since the lead byte is read unchecked.
Decoded DecodeUtf8(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(at);
  constexpr Decoded invalid{U'\uFFFD', 1, false};
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t c = 0;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms, so
  // none of them is a lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return invalid;
  }
  if (at + length > utf8.size()) return invalid;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return invalid;
    // Each further byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return invalid;
  return {c, length, true};
}

int CodePointWidth(char32_t c) {
  if ((c >= 0x0300 && c <= 0x036F) || c == 0x3099 || c == 0x309A || c == 0x200B) return 0;
  // Half-width katakana, U+FF61 to U+FF9F, lie outside these ranges and take one column.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// "航海ﾚﾍﾞﾙ" gives 2 + 2 + 4 = 8, the half-width voicing mark counting as one. An invalid byte
// counts as U+FFFD, one column.
std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded d = DecodeUtf8(utf8, at);
    width += static_cast<std::size_t>(CodePointWidth(d.CodePoint));
    at += d.Length;
  }
  return width;
}

}  // namespace velstora::cli
