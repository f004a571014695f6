#pragma once

// The texts of the file operations, the same on every system; "%s" is a file's name as given.
namespace velstora {

inline constexpr const char* CreateError = "ﾌｧｲﾙ %s を作成できません";
inline constexpr const char* WriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
inline constexpr const char* UnconfirmedText =
    "ﾌｧｲﾙ %s は置き換えましたが、ﾃﾞｨｽｸへの書き込みを確認できませんでした";
inline constexpr const char* NotWritten = "ﾌｧｲﾙ %s に正しく書き込めませんでした";
inline constexpr const char* ModeNotKeptText =
    "ファイル %s "
    "は書き込みましたが、このディスクではファイルの属性を元のとおりに保てませんでした。";
inline constexpr const char* OldInBackUp = "。元のﾃﾞｰﾀはﾊﾞｯｸｱｯﾌﾟ %s にあります";

}  // namespace velstora
