/*
 * Builds a quoted JSON string from UTF-8 text, one decoded code point at a time.
 */
#include "cli/json.h"

#include "cli/textwidth.h"

namespace velstora::cli {

std::string JsonString(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = DecodeUtf8(text, at);
    const char32_t c = d.CodePoint;
    if (!d.Valid) {
      // U+FFFD in UTF-8. DecodeUtf8 gives an invalid byte the length 1, so decoding resumes at the
      // very next byte.
      out += "\xEF\xBF\xBD";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out.append(text.substr(at, d.Length));
    }
    at += d.Length;
  }
  return out += '"';
}

}  // namespace velstora::cli
