#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exceptions.h"
#include "base/hexdigit.h"
#include "base/sysutils.h"
#include "base/texts.h"

namespace standin {

namespace {

// Byte tests of our own: <cctype> depends on the locale and would take bytes of multi-byte
// characters as letters in some of them.
int DecimalDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

using velstora::HexDigit;

[[noreturn]] void Refuse(const std::string& text) {
  throw EConvertError(velstora::SubstituteArg(basetexts::NotAnIntegerText, text));
}

}  // namespace

int32_t StrToInt(const std::string& text) {
  std::size_t at = 0;
  const std::size_t end = text.size();
  while (at < end && text[at] == ' ') ++at;
  if (at == end) Refuse(text);

  // Hexadecimal: "$", "x", "X", "0x" or "0X", then digits; a sign may not stand before it.
  std::size_t digits = 0;
  if (text[at] == '$' || text[at] == 'x' || text[at] == 'X') {
    digits = at + 1;
  } else if (text[at] == '0' && at + 1 < end && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    digits = at + 2;
  }
  if (digits != 0) {
    if (digits == end) Refuse(text);
    uint32_t pattern = 0;
    int significant = 0;
    for (std::size_t i = digits; i < end; ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) Refuse(text);
      if (significant == 0 && d == 0) continue;  // leading zeros do not count
      if (++significant > 8) Refuse(text);
      pattern = (pattern << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(pattern);  // the 32-bit pattern taken as signed
  }

  // Decimal: optional sign, digits, within -2147483647..2147483647.
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') {
    negative = text[at] == '-';
    ++at;
  }
  if (at == end) Refuse(text);
  int64_t magnitude = 0;
  for (std::size_t i = at; i < end; ++i) {
    const int d = DecimalDigit(text[i]);
    if (d < 0) Refuse(text);
    magnitude = magnitude * 10 + d;
    if (magnitude > INT32_MAX) Refuse(text);
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace standin
