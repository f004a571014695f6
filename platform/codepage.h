#pragma once

#include <cstddef>
#include <string_view>

// The system code page that file names and texts are written in.
enum class CodePage { Utf8, ShiftJis };

// Chosen from the locale's character set at first use (Shift-JIS when the locale says so).
CodePage SystemCodePage();
void SetSystemCodePage(CodePage page);

namespace velstora {

// The code page the system's locale names; SystemCodePage starts from it.
CodePage LocaleCodePage();

// Length in bytes of the character that starts at text[at] in the given code page (at least 1,
// never past the end of text).
std::size_t CharLength(std::string_view text, std::size_t at, CodePage page = SystemCodePage());

}  // namespace velstora
