#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velstora {

// Our texts are UTF-8; the wide calls of Windows take UTF-16. Nullopt when text is no valid
// UTF-8 (or holds a NUL where a name is wanted): such a name names no file and no key.
std::optional<std::wstring> Utf16(std::string_view text);
std::optional<std::wstring> Utf16Name(std::string_view name);

// UTF-16 from the system back to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text);

}  // namespace velstora
