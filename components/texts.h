/*
 * Messages for backup, restore and delete operations that are refused or fail. TZebBackUpFile puts
 * them in ErrMsg, while BackUpCopy and BackUpWildcardsText return theirs as strings.
 */
#pragma once

// The components' own texts.
namespace componenttexts {

inline constexpr const char* NoOrgForBackUp = "バックアップ対象のファイル名が指定されていません。";
inline constexpr const char* BackUpFailed = "バックアップ処理でエラーが発生しました。";
inline constexpr const char* NoOrgForRestore = "復元先のファイル名が指定されていません。";
inline constexpr const char* NoBackUpForRestore = "復元もとのファイル名が指定されていません。";
inline constexpr const char* RestoreFailed = "復元処理でエラーが発生しました。";
inline constexpr const char* NoBackUpToDelete = "削除するファイル名が指定されていません。";
inline constexpr const char* Wildcards = "ファイル名にワイルドカードが含まれています。";

}  // namespace componenttexts
