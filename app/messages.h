#pragma once

// What start-up says, in one place. Qt's own texts of the command line's help come from its
// Japanese translation.
namespace velstora::app {

inline constexpr const char* AlreadyRunningText = "すでに起動しています";

inline constexpr const char* DescriptionText =
    "セーブデータ KOUKAI2.DAT のキャラクターの能力値を編集します。";
inline constexpr const char* HelpOptionText = "この使い方を表示します。";
inline constexpr const char* VersionOptionText = "バージョンを表示します。";
inline constexpr const char* FileArgumentText =
    "起動してすぐに読み込むセーブデータ（「ファイル読み込み」で選んだのと同じに読み込みます）。";
inline constexpr const char* TooManyFilesText = "ファイルは一つだけ指定できます。";
inline constexpr const char* SeeHelpText = "使い方は velstora --help で表示します。";
inline constexpr const char* UnknownOptionText = "オプション %s は使えません。";
inline constexpr const char* NoDisplayText =
    "ディスプレイに接続できないので、ウィンドウを開けません。環境変数 DISPLAY を確かめて下さい。";

inline constexpr int ExitUsage = 2;      // a command line it cannot follow: no window was shown
inline constexpr int ExitNoDisplay = 1;  // nowhere to show a window

}  // namespace velstora::app
