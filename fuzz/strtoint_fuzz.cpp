// Text to integer against a plain statement of its grammar, the trimming that comes before it,
// and the round trip integer -> text -> integer that the character sheet relies on.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/exceptions.h"
#include "base/sysutils.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: \"", what);
  for (unsigned char c : text) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
  std::fprintf(stderr, "\"\n");
  std::abort();
}

bool AllOf(std::string_view text, bool (*test)(char)) {
  for (char c : text)
    if (!test(c)) return false;
  return true;
}

bool IsDec(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view StripZeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// Leading blanks, then either a hexadecimal prefix and at most eight significant digits, or an
// optional sign and decimal digits within -2147483647..2147483647. Nothing else.
std::optional<int32_t> Reference(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);

  std::size_t prefix = 0;
  if (text.starts_with("0x") || text.starts_with("0X"))
    prefix = 2;
  else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X')
    prefix = 1;
  if (prefix != 0) {
    const std::string_view digits = text.substr(prefix);
    if (digits.empty() || !AllOf(digits, IsHex)) return std::nullopt;
    const std::string_view significant = StripZeros(digits);
    if (significant.size() > 8) return std::nullopt;
    uint32_t pattern = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), pattern, 16);
    return static_cast<int32_t>(pattern);
  }

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !AllOf(text, IsDec)) return std::nullopt;
  const std::string_view digits = StripZeros(text);
  if (digits.size() > 10 || (digits.size() == 10 && digits > "2147483647")) return std::nullopt;
  int64_t magnitude = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// The value, or nothing when refused; a refusal must carry the text in its message.
std::optional<int32_t> Convert(const std::string& text) {
  try {
    return standin::StrToInt(text);
  } catch (const standin::EConvertError& e) {
    if (e.Message() != "'" + text + "' は整数ではありません") Fail("wrong refusal message", text);
    return std::nullopt;
  }
}

void CheckConversion(const std::string& text) {
  if (Convert(text) != Reference(text)) Fail("StrToInt differs from the grammar", text);
}

void CheckTrim(const std::string& text) {
  const std::string trimmed = standin::Trim(text);
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const std::size_t at = text.find(trimmed);
  if (at == std::string::npos) Fail("Trim is no part of its text", text);
  if (!trimmed.empty() && (blank(trimmed.front()) || blank(trimmed.back())))
    Fail("Trim left a blank at an end", text);
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((i < at || i >= at + trimmed.size()) && !blank(text[i]))
      Fail("Trim removed more than blanks", text);
}

void CheckRoundTrip(int32_t value) {
  const std::string text = standin::IntToStr(value);
  const std::string_view digits = text[0] == '-' ? std::string_view(text).substr(1) : text;
  if (digits.empty() || !AllOf(digits, IsDec) || (digits.size() > 1 && digits[0] == '0') ||
      (value >= 0) != (text[0] != '-'))
    Fail("IntToStr is not plain decimal", text);
  // -2147483648 is the one value that the conversion refuses.
  const std::optional<int32_t> expected =
      value == INT32_MIN ? std::nullopt : std::optional<int32_t>(value);
  if (Convert(text) != expected) Fail("IntToStr -> StrToInt does not come back", text);
}

// A byte shown in a box and stored again, with the blanks a user may type around it.
void CheckByteRoundTrip(uint8_t byte, const std::string& around) {
  const std::string shown = standin::IntToStr(static_cast<int8_t>(byte));
  const std::optional<int32_t> back = Convert(standin::Trim(around + shown + around));
  if (!back || static_cast<uint8_t>(*back) != byte) Fail("byte -> text -> byte differs", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckConversion(text);
  CheckConversion(standin::Trim(text));
  CheckTrim(text);

  uint32_t word = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) word |= static_cast<uint32_t>(data[i]) << (8 * i);
  CheckRoundTrip(static_cast<int32_t>(word));
  std::string blanks;
  for (std::size_t i = 1; i < size && i < 4 && data[i] <= 0x20; ++i)
    blanks += static_cast<char>(data[i]);
  CheckByteRoundTrip(size > 0 ? data[0] : 0, blanks);
  return 0;
}
