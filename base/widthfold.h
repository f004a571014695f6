#pragma once

#include <string>
#include <string_view>

namespace velstora {

// What a Japanese input method types for ASCII, as the ASCII it stands for: the full-width forms
// U+FF01..U+FF5E become U+0021..U+007E ("１２" "－５" "＄１Ｆ" read "12" "-5" "$1F"), the minus
// sign U+2212 becomes "-" and the ideographic space U+3000 a blank. UTF-8 in and out; every other
// character, and any byte that is no valid UTF-8, is copied as it is.
std::string FoldFullWidth(std::string_view text);

}  // namespace velstora
