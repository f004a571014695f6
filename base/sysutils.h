#pragma once

#include <cstdint>
#include <string>

namespace standin {

// Bytes of value 0x20 or less removed from both ends; multi-byte characters are never touched.
std::string Trim(const std::string& text);

// Signed decimal: "-" for negatives, no leading zeros, no plus sign.
std::string IntToStr(int32_t value);

// Decimal (optional sign, -2147483647..2147483647) or hexadecimal after "$", "x", "X", "0x", "0X"
// (at most eight significant digits, no sign). Throws EConvertError "'<text>'
// は整数ではありません".
int32_t StrToInt(const std::string& text);

}  // namespace standin
