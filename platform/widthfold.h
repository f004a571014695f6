#pragma once

#include <string>
#include <string_view>

namespace velstora {

// UTF-8 text with the full-width forms of ASCII (U+FF01 ... U+FF5E), the minus sign U+2212 and
// the ideographic space U+3000 replaced by their ASCII characters, as a Japanese input method
// types "１２", "－５" or "＄１Ｆ" for what the boxes read as 12, -5 and $1F. Every other byte,
// an invalid sequence included, is kept as it is.
std::string FoldFullWidth(std::string_view text);

}  // namespace velstora
