/*
 * Trims text at both ends and writes integers in decimal.
 */
#include "base/sysutils.h"

namespace standin {

std::string Trim(const std::string& text) {
  // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 characters, are not blank.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string IntToStr(int32_t value) {
  return std::to_string(value);
}

}  // namespace standin
