#pragma once

// The texts the About box shows, in one place.
namespace velstora::abouttexts {

inline constexpr const char* WindowCaption = "About...";
inline constexpr const char* TitleCaption = "Ａｂｏｕｔ 情報";
inline constexpr const char* OkCaption = "OK";

// The credits, one line each; the blank lines at the top let the text come in from below the
// area.
inline constexpr const char* Credits[] = {
    "",  "",
    "",  "",
    "",  "",
    "",  "",
    "",  "",
    "",  "            ヴェルストラ",
    "",  "           記録編集ツール",
    "",  "            Version 1.00",
    "",  "  Copyright (C) 2026 ZEB",
    ".", "         All rights reserved.",
    "",  "",
};

// The line under the rights: Qt, and where its licence is found on this system.
inline constexpr const char* QtNotice = " Qt：LGPL-3.0（%s）";

}  // namespace velstora::abouttexts
