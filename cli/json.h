#pragma once

#include <string>
#include <string_view>

namespace velstora::cli {

// text as a JSON string, quotes included: UTF-8 passed through, quote, backslash and control
// characters escaped. Bytes that are not UTF-8 (a file name may hold any) become U+FFFD, so the
// output is always valid JSON.
std::string JsonString(std::string_view text);

}  // namespace velstora::cli
