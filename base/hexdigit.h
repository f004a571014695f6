#pragma once

namespace velstora {

// The value of one hexadecimal digit, or -1. A byte test of our own: <cctype> depends on the
// locale and would take bytes of multi-byte characters as letters in some of them.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace velstora
