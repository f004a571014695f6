#pragma once

// The texts the editor window and its history window show, in one place; values go in through
// SubstituteArg, one "%s" at a time, in order.
namespace velstora::editortexts {

// The history window.
inline constexpr const char* HistoryTitle = "セーブデータの履歴";
inline constexpr const char* NumberHeading = "番号";
inline constexpr const char* TimeHeading = "日時";
inline constexpr const char* SizeHeading = "大きさ";
inline constexpr const char* DifferingHeading = "今と異なる属性";
inline constexpr const char* OriginalMark = "original";
inline constexpr const char* TimeFormat = "yyyy/MM/dd HH:mm:ss";
inline constexpr const char* NotKnown = "-";
inline constexpr const char* GenerationsLabel = "世代（新しい順）：";
inline constexpr const char* DifferencesLabel =
    "今との違い（セーブ番号、キャラクター、属性：今 → この世代）：";
// Slot, character, field: now → then.
inline constexpr const char* DifferenceLine = "セーブ番号 %s、%s、%s：%s → %s";
inline constexpr const char* NoValue = "なし";
inline constexpr const char* NoDifference = "今と同じ内容です。";
inline constexpr const char* ChooseGeneration = "世代を選ぶと、今との違いが表示されます。";
inline constexpr const char* RestoreCaption = "この世代に戻す(&R)";
inline constexpr const char* CloseCaption = "閉じる";
inline constexpr const char* RestoreQuestionCaption = "履歴から戻す";
inline constexpr const char* DropEditsOnRestore =
    "書き込んでいない変更があります。\n戻すと、変更は失われます。戻しますか？";
inline constexpr const char* NothingReadText = "セーブデータを読込んで下さい。";

// The editor window's context menu and shortcuts.
inline constexpr const char* HistoryEntry = "履歴(&H)...\tCtrl+H";
inline constexpr const char* UndoEntry = "元に戻す(&U)\tCtrl+Z";
inline constexpr const char* RedoEntry = "やり直し(&R)\tCtrl+Y";
inline constexpr const char* StatusBarTip =
    "右クリックかメニュー キーで、履歴（Ctrl+H）を開けます。";

// What changed shows.
inline constexpr const char* UnwrittenMark = "未書き込みの変更あり";
inline constexpr const char* ChangedBoxTip = "ファイルの値は %s です。";
inline constexpr const char* ChangedName = "変更あり";

// A number outside a byte's range at the moment of writing: field, typed number, stored value.
inline constexpr const char* OutOfRangeQuestion =
    "「%s」の %s は %s として書き込まれます。\n書き込みますか？";
inline constexpr const char* WriteCaption = "ファイル書き込み";

}  // namespace velstora::editortexts
