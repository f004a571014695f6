#pragma once

// The platform's texts: the file operations', the same on every system, and the few that hold on
// one system only; "%s" is a file's name as given.
namespace velstora {

inline constexpr const char* CreateError = "ﾌｧｲﾙ %s を作成できません";
inline constexpr const char* WriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
inline constexpr const char* UnconfirmedText =
    "ファイル %s は置き換えましたが、ディスクへの書き込みを確認できませんでした。";
inline constexpr const char* NotWritten = "ファイル %s に正しく書き込めませんでした。";
inline constexpr const char* ModeNotKeptText =
    "ファイル %s "
    "は書き込みましたが、このディスクではファイルの属性を元のとおりに保てませんでした。";
inline constexpr const char* OldInBackUp = "元のデータはバックアップ %s にあります。";

// Why a file or folder could not be used, one sentence each, for a line of its own.
inline constexpr const char* NotFoundWords = "ファイルまたはフォルダーがありません。";
inline constexpr const char* ExistsWords = "同じ名前のファイルが既にあります。";
inline constexpr const char* DiskFullWords = "ディスクがいっぱいです。";
inline constexpr const char* ReadOnlyVolumeWords = "ディスクが読み取り専用です。";
inline constexpr const char* ReadOnlyFileWords = "ファイルが読み取り専用です。";
inline constexpr const char* HeldOpenWords =
    "ファイルを他のプログラムが使っています。そのプログラムを終了して下さい。";
inline constexpr const char* NameTooLongWords = "ファイルの名前が長すぎます。";
inline constexpr const char* NoPermissionWords =
    "そのファイルまたはフォルダーを書き換える権限がありません。";
inline constexpr const char* IoErrorWords = "ディスクの読み書きに失敗しました。";
inline constexpr const char* RefusedWords = "途中にリンクか、フォルダーでないものがあります。";
inline constexpr const char* UnsupportedWords =
    "このディスクのファイルシステムではできない操作です。";
inline constexpr const char* OtherWords = "システムエラー %s が起きました。";
inline constexpr const char* OpenErrorText = "ﾌｧｲﾙ %s は開けません";
// Why, on a line of its own under the text above: what a player can mend.
inline constexpr const char* NoSuchFileReason = "そのファイルはありません。";
inline constexpr const char* NoNameReason = "ファイル名がありません。";
inline constexpr const char* NoReadPermissionReason = "読み込む権限がありません。";
inline constexpr const char* IsFolderReason = "フォルダーです。";
inline constexpr const char* NotRegularFileReason = "通常のファイルではありません。";
inline constexpr const char* NameTooLongReason = "名前が長すぎます。";
inline constexpr const char* HeldOpenReason = "他のプログラムが使っています。";
inline constexpr const char* DeviceFailedReason = "ディスクからの読み込みに失敗しました。";
inline constexpr const char* ReadErrorText = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";

// The help's lines that hold only on one system, and where Qt's licence is found.
inline constexpr const char* PosixHistoryPlaceText =
    "履歴は ${XDG_DATA_HOME:-~/.local/share}/velstora/ にあります\n"
    "（個数の設定: HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\HISTORY の Generations）。\n";
inline constexpr const char* PosixOutputEncodingText =
    "メッセージは標準エラー出力に、表と JSON と restore の結果は標準出力に UTF-8 で\n"
    "出力します。\n";
inline constexpr const char* PosixQtLicencePlaceText = "copyright ファイル";
inline constexpr const char* Win32HistoryPlaceText =
    "履歴は %LOCALAPPDATA%\\velstora\\ にあります（個数の設定: レジストリ\n"
    "HKEY_CURRENT_USER\\Software\\ZEB\\VELSTORA\\HISTORY の REG_DWORD 値 Generations）。\n";
inline constexpr const char* Win32OutputEncodingText =
    "メッセージは標準エラー出力に、表と JSON と restore の結果は標準出力に出力します。\n"
    "コンソールにはそのまま表示し、ファイルやパイプにはコンソールのコード ページ\n"
    "（シフト JIS など）で書きます。JSON はいつも UTF-8 です。環境変数 VELSTORA_UTF8=1 を\n"
    "設定すると、ファイルやパイプにもすべて UTF-8 で書きます。\n";
inline constexpr const char* Win32QtLicencePlaceText = "licenses フォルダー";

}  // namespace velstora
