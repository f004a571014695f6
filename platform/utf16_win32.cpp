/*
 * Converts between UTF-8 and UTF-16 with two system calls each way: one measures, the next fills a
 * string of that size. Failure gives nullopt toward UTF-16, an empty string toward UTF-8.
 */
#include "platform/utf16_win32.h"

#include <windows.h>

#include <climits>

namespace velstora {

std::optional<std::wstring> Utf16(std::string_view text) {
  // The system call fails on a zero length, so empty text succeeds here.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int wide =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), wide) !=
      wide)
    return std::nullopt;
  return out;
}

std::optional<std::wstring> Utf16Name(std::string_view name) {
  // NUL is valid UTF-8, but would cut the name short in calls taking terminated strings.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return Utf16(name);
}

std::string Utf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int narrow =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return {};
  std::string out(static_cast<std::size_t>(narrow), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), narrow, nullptr, nullptr);
  return out;
}

}  // namespace velstora
