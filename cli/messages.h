#pragma once

// What velstora-cli says, in one place. "%s" stands for a name or a text, put in literally
// (velstora::SubstituteArg). Texts the window or the components already have are not repeated
// here: they come from where they are defined (TZebFileDump's ErrMsg, the save session's
// outcomes with the core's texts in core/messages.h ...).
namespace velstora::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitDiffer = 1;  // diff only: some attribute differs
inline constexpr int ExitUsage = 2;   // usage or input error: nothing was written
inline constexpr int ExitWrite = 3;   // a write failed or was refused as unsafe

inline constexpr const char* SeeHelpText = "使い方は velstora-cli --help で表示します。";
inline constexpr const char* OutputFailedText = "標準出力に書き込めませんでした。";

inline constexpr const char* NoCommandText = "コマンドが指定されていません。";
inline constexpr const char* UnknownCommandText = "コマンド %s はありません。";
inline constexpr const char* UnknownOptionText = "オプション %s はありません。";
inline constexpr const char* OptionBeforeCommandText =
    "コマンドを先に書いて下さい。オプション %s はコマンドとファイル名の後に置きます"
    " (例: velstora-cli show KOUKAI2.DAT --slot 1)。";
inline constexpr const char* OptionNeedsValueText = "オプション %s には値が必要です。";
inline constexpr const char* OptionTwiceText = "オプション %s が二度指定されています。";
inline constexpr const char* OptionNotForCommandText =
    "オプション %s はこのコマンドでは使えません。";
inline constexpr const char* WrongFileCountText = "ファイル名の数が正しくありません。";
inline constexpr const char* SetNeedsRecordText = "set には --slot と --character が必要です。";
inline constexpr const char* SetNeedsAssignmentText =
    "書き換える項目を 項目=値 の形で指定して下さい。";
inline constexpr const char* UnexpectedWordText = "'%s' は不要です。";

inline constexpr const char* BadSlotText = "セーブ番号 '%s' は 1 から 10 の数ではありません。";
inline constexpr const char* BadCharacterText =
    "キャラクター '%s' はありません。1 から 6 の数か、タブの名前で指定して下さい。";
inline constexpr const char* BadFieldText =
    "項目 '%s' はありません。項目の一覧は velstora-cli --help で表示します。";
inline constexpr const char* NoEqualsText =
    "'%s' に = がありません。項目=値 の形で指定して下さい。";
inline constexpr const char* FieldTwiceText = "項目 %s が二度指定されています。";
inline constexpr const char* OutOfRangeText = "'%s' は -128 から 255 の範囲にありません。";

inline constexpr const char* NoBackUpHintText =
    "バックアップなしで書き込むには --no-backup を付けて下さい。";

inline constexpr const char* OtherBytesText = "属性以外で異なるバイト: %s";
inline constexpr const char* SizeDiffersText = "ﾌｧｲﾙの大きさが異なります: %s";

// history: the table's headings, the mark of the oldest generation (the word that names it), and
// the remark when the file now cannot be compared.
inline constexpr const char* NumberHeading = "番号";
inline constexpr const char* TimeHeading = "日時";
inline constexpr const char* SizeHeading = "大きさ";
inline constexpr const char* DifferingHeading = "今と異なる属性";
inline constexpr const char* OriginalMark = "original";
inline constexpr const char* NotComparedText = "今のﾌｧｲﾙとは比べられません: %s";
// history: a file that is not there and has no history either.
inline constexpr const char* NoFileNoHistoryText = "ファイル %s はなく、その履歴もありません。";
// restore --from, diff FILE@N: a number larger than any generation's.
inline constexpr const char* GenerationOutOfRangeText =
    "番号 %s は大きすぎます。履歴の番号は 1 から 999999999999 までです。";
// restore --from: a word that names no generation.
inline constexpr const char* BadGenerationText =
    "'%s' は履歴の番号でも original でもありません。番号は velstora-cli history で表示します。";

}  // namespace velstora::cli
