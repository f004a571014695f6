#pragma once

// The registry's failure texts, the same for every store; "%s" is the value's name.
namespace velstora {

inline constexpr const char* NoKeyOpenText = "キーが開かれていません";
inline constexpr const char* CannotReadValueText = "'%s' のデータを取得できません";
inline constexpr const char* WrongValueTypeText = "'%s' のデータ型が正しくありません";
inline constexpr const char* CannotWriteValueText = "'%s' のデータを設定できません";

// The store file's failures ("%s" its name or folder); the last is the file operations' own text.
inline constexpr const char* NoStoreText = "レジストリの保存先がありません。";
inline constexpr const char* NoFolderText = "フォルダー %s を作成できません。";
inline constexpr const char* NoLockText = "ファイル %s をロックできません。";
inline constexpr const char* TooLargeText = "ファイル %s が大きすぎます。";
inline constexpr const char* NotWrittenText = "ﾌｧｲﾙ %s を作成できません";

}  // namespace velstora
