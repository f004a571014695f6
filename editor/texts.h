#pragma once

// The texts the editor window and its history window show, in one place; values go in through
// SubstituteArg, one "%s" at a time, in order.
namespace velstora::editortexts {

// The editor window's captions and prompts.
inline constexpr const char* WindowCaption = "エディット画面";
inline constexpr const char* SheetCaption = "ステータス";
inline constexpr const char* SlotsCaption = "セーブ番号";
inline constexpr const char* ReadCaption = "ファイル読み込み";
inline constexpr const char* ClearCaption = "入力クリアー";
inline constexpr const char* WriteCaption = "ファイル書き込み";
inline constexpr const char* HelpCaption = "Help...";
inline constexpr const char* AboutCaption = "バージョン情報...";
inline constexpr const char* QuitCaption = "作業終了";
inline constexpr const char* OpenFilter = "セーブデータ（KOUKAI2.DAT）|koukai2.dat";
inline constexpr const char* NothingReadText = "セーブデータを読込んで下さい。";
inline constexpr const char* ChooseSlotText = "セーブ番号を選択して下さい。";

// The questions that guard a player's work before it could be lost; each is asked under the
// caption of the command that asks it.
inline constexpr const char* QuitQuestion = "作業を終了しますか？";
inline constexpr const char* QuitQuestionCaption = "終了";
inline constexpr const char* DropEditsOnQuit =
    "書き込んでいない変更があります。\n終了すると、変更は失われます。終了しますか？";
inline constexpr const char* DropEditsOnRead =
    "書き込んでいない変更があります。\n読み込むと、変更は失われます。読み込みますか？";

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

// The editor window's context menu and shortcuts.
inline constexpr const char* HistoryEntry = "履歴(&H)...\tCtrl+H";
inline constexpr const char* UndoEntry = "元に戻す(&U)\tCtrl+Z";
inline constexpr const char* RedoEntry = "やり直し(&R)\tCtrl+Y";
inline constexpr const char* StatusBarTip =
    "右クリックかメニュー キーで、履歴（Ctrl+H）を開けます。";

// What changed shows.
inline constexpr const char* UnwrittenMark = "未書き込みの変更あり";
inline constexpr const char* ChangedBoxTip = "ファイルの値は %s です。";
// A number outside a byte's range: the value stored.
inline constexpr const char* OutOfRangeTip =
    "書き込まれる値は %s です（入力した数の下位 8 ビット）。";
inline constexpr const char* ChangedName = "変更あり";

// A number outside a byte's range at the moment of writing: field, typed number, stored value.
inline constexpr const char* OutOfRangeQuestion =
    "「%s」の %s は %s として書き込まれます。\n書き込みますか？";

}  // namespace velstora::editortexts
