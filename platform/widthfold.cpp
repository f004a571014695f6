#include "platform/widthfold.h"

#include <cstdint>

namespace velstora {
namespace {

// The ASCII character a three-byte sequence at text[at] stands for, or 0 when it is none of the
// folded ones. All of them are three bytes long in UTF-8.
char FoldedAt(std::string_view text, std::size_t at) {
  if (text.size() - at < 3) return 0;
  const auto b0 = static_cast<uint8_t>(text[at]);
  const auto b1 = static_cast<uint8_t>(text[at + 1]);
  const auto b2 = static_cast<uint8_t>(text[at + 2]);
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  const uint32_t code = (uint32_t{b0 & 0x0Fu} << 12) | (uint32_t{b1 & 0x3Fu} << 6) | (b2 & 0x3Fu);
  if (code >= 0xFF01 && code <= 0xFF5E) return static_cast<char>(code - 0xFF01 + 0x21);
  if (code == 0x2212) return '-';
  if (code == 0x3000) return ' ';
  return 0;
}

}  // namespace

std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const char folded = FoldedAt(text, at)) {
      out += folded;
      at += 3;
    } else {
      out += text[at];
      ++at;
    }
  }
  return out;
}

}  // namespace velstora
