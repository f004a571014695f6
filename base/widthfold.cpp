#include "base/widthfold.h"

namespace velstora {

namespace {

// The folded characters are all three bytes long in UTF-8, and their lead bytes (0xE2, 0xE3,
// 0xEF) never stand inside another character: matching the bytes needs no decoding.
char Folded(unsigned char lead, unsigned char second, unsigned char third) {
  if (lead == 0xEF && second == 0xBC && third >= 0x81 && third <= 0xBF)
    return static_cast<char>(third - 0x81 + 0x21);  // U+FF01..U+FF3F: ! .. _
  if (lead == 0xEF && second == 0xBD && third >= 0x80 && third <= 0x9E)
    return static_cast<char>(third - 0x80 + 0x60);                  // U+FF40..U+FF5E: ` .. ~
  if (lead == 0xE2 && second == 0x88 && third == 0x92) return '-';  // U+2212 minus sign
  if (lead == 0xE3 && second == 0x80 && third == 0x80) return ' ';  // U+3000 ideographic space
  return '\0';
}

}  // namespace

std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (at + 2 < text.size()) {
      const char ascii =
          Folded(static_cast<unsigned char>(text[at]), static_cast<unsigned char>(text[at + 1]),
                 static_cast<unsigned char>(text[at + 2]));
      if (ascii != '\0') {
        out.push_back(ascii);
        at += 3;
        continue;
      }
    }
    out.push_back(text[at]);
    ++at;
  }
  return out;
}

}  // namespace velstora
