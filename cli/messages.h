#pragma once

// What velstora-cli says, in one place, --help included. "%s" stands for a name or a text, put in
// literally (velstora::SubstituteArg), one after the other where a text has several. Texts the
// window or the components already have are not repeated here: they come from where they are
// defined (TZebFileDump's ErrMsg, the save session's outcomes with the core's texts in
// core/messages.h ...).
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
    "（例: velstora-cli show KOUKAI2.DAT --slot 1）。";
inline constexpr const char* OptionNeedsValueText = "オプション %s には値が必要です。";
inline constexpr const char* OptionTwiceText = "オプション %s が二度指定されています。";
inline constexpr const char* OptionNotForCommandText =
    "オプション %s はこのコマンドでは使えません。";
inline constexpr const char* WrongFileCountText = "ファイル名の数が正しくありません。";
inline constexpr const char* SetNeedsRecordText = "set には --slot と --character が必要です。";
inline constexpr const char* SetNeedsAssignmentText =
    "書き換える項目を 項目=値 の形で指定して下さい。";
inline constexpr const char* UnexpectedWordText = "「%s」は不要です。";

inline constexpr const char* BadSlotText = "セーブ番号「%s」は 1 から 10 の数ではありません。";
inline constexpr const char* BadCharacterText =
    "キャラクター「%s」はありません。1 から 6 の数か、タブの名前で指定して下さい。";
inline constexpr const char* BadFieldText =
    "項目「%s」はありません。項目の一覧は velstora-cli --help で表示します。";
inline constexpr const char* NoEqualsText =
    "「%s」に = がありません。項目=値 の形で指定して下さい。";
inline constexpr const char* FieldTwiceText = "項目 %s が二度指定されています。";
// A value refused for a field: the field's caption first, then what was typed (or, for a word
// that is no number, the conversion's own text and the full stop the window's error report adds).
inline constexpr const char* OutOfRangeText = "%s: 「%s」は -128 から 255 の範囲にありません。";
inline constexpr const char* NotANumberText = "%s: %s.";

inline constexpr const char* NoBackUpHintText =
    "バックアップなしで書き込むには --no-backup を付けて下さい。";

inline constexpr const char* OtherBytesText = "属性以外で異なるバイト: %s";
// The old size, the new one and their gap, all numbers.
inline constexpr const char* SizeLongerText =
    "ファイルの大きさが異なります: %s → %s バイト（新しい方が %s バイト長い）";
inline constexpr const char* SizeShorterText =
    "ファイルの大きさが異なります: %s → %s バイト（新しい方が %s バイト短い）";

// history: the table's headings, the mark of the oldest generation (the word that names it), and
// the remark when the file now cannot be compared.
inline constexpr const char* NumberHeading = "番号";
inline constexpr const char* TimeHeading = "日時";
inline constexpr const char* SizeHeading = "大きさ";
inline constexpr const char* DifferingHeading = "今と異なる属性";
inline constexpr const char* OriginalMark = "original";
inline constexpr const char* NotComparedText = "今のファイルとは比べられません: %s";
// history: a file that is not there and has no history either.
inline constexpr const char* NoFileNoHistoryText = "ファイル %s はなく、その履歴もありません。";
// restore --from, diff FILE@N: a number larger than any generation's.
inline constexpr const char* GenerationOutOfRangeText =
    "番号 %s は大きすぎます。履歴の番号は 1 から 999999999999 までです。";
// restore --from: a word that names no generation.
inline constexpr const char* BadGenerationText =
    "「%s」は履歴の番号でも original でもありません。番号は velstora-cli history で表示します。";

// The headings of show's and diff's tables; scripts may read them.
inline constexpr const char* SlotHeading = "セーブ番号";
inline constexpr const char* CharacterHeading = "キャラクター";
inline constexpr const char* FieldHeading = "項目";
inline constexpr const char* OldHeading = "変更前";
inline constexpr const char* NewHeading = "変更後";

// The full-width spellings of the two captions that end in half-width katakana.
inline constexpr const char* NavigationLevelFullWidth = "航海レベル";
inline constexpr const char* BattleLevelFullWidth = "戦術レベル";

// --help: the lines under each command's synopsis, each ending in "\n".
inline constexpr const char* ShowHelpText =
    "キャラクターの属性を表で表示します（--json で JSON）。\n";
inline constexpr const char* SetHelpText =
    "属性を書き換えます。先に今の FILE を履歴（history）とバックアップ（拡張子\n"
    ".BAK）に写します。どちらにも写せないときは書き込みません（--no-backup を\n"
    "付けると、バックアップを作らずに書き込みます。履歴には写せれば写します）。\n"
    "VALUE は 10 進数か、$ などで始まる 16 進数で、-128 から 255 まで。\n"
    "全角の数字、符号、＄、英字も半角と同じに読みます。\n";
inline constexpr const char* DiffHelpText =
    "二つのセーブデータの異なる属性を一覧にします。\n"
    "属性以外で異なるバイトの数（大きさの差を含む）も示します（--json では\n"
    "other_bytes、old_size、new_size）。\n"
    "OLD と NEW には履歴の世代も指定できます: FILE@N（N は history の番号）、\n"
    "FILE@original（最初の世代）。その名前のファイルがあれば、そのファイルです。\n";
inline constexpr const char* RestoreSynopsis = "FILE [--from 番号|original]";
inline constexpr const char* RestoreHelpText =
    "FILE とそのバックアップを入れ替えます。もう一度実行すると元に戻ります。\n"
    "--from: FILE を履歴のその番号（history の番号）の内容に戻します\n"
    "（original: 最初の世代）。FILE がなくなっていても戻せます。\n"
    "戻す前の FILE も履歴に残るので、戻したことも元に戻せます。\n";
inline constexpr const char* HistoryHelpText =
    "FILE の履歴（書き換える前の内容）を新しい順に一覧にします: 番号、\n"
    "その内容になった日時、大きさ、今の FILE と異なる属性の数。\n"
    "書き込みや restore のたびに、その前の FILE を残します。original は velstora が\n"
    "初めて書き換える前の内容で、消えることはありません。ほかは FILE が最後にその\n"
    "内容だった時の新しい 20 個を残します。\n"
    "%s";  // where the history and its setting are on this system

// --help: what comes before the commands, the words N, C and FIELD (each followed by its list),
// the field list's headings, and what comes after.
inline constexpr const char* HelpHeadText =
    "velstora-cli: セーブデータ KOUKAI2.DAT を表示し、書き換えます。\n"
    "\n"
    "使い方:\n";
inline constexpr const char* HelpSlotText = "N: セーブ番号 1 から 10\n";
inline constexpr const char* HelpCharacterText = "C: キャラクター 1 から 6 またはタブの名前:";
inline constexpr const char* HelpFieldText = "\nFIELD: 項目の名前または英字の名前:\n";
inline constexpr const char* FieldNameHeading = "  名前";
inline constexpr const char* FieldKeyHeading = "英字の名前";
inline constexpr const char* HelpTailText =
    "  （航海ﾚﾍﾞﾙ と 戦術ﾚﾍﾞﾙ は 航海レベル、戦術レベル とも書けます）\n"
    "\n"
    "終了コード:\n"
    "  0  成功（diff: 異なる属性なし）\n"
    "  1  diff: 異なる属性あり\n"
    "  2  使い方または入力の誤り（何も書き込みません）\n"
    "  3  書き込みの失敗、または書き込みを取りやめた（読み込んだ後に他のプログラムが\n"
    "     ファイルを変更した、バックアップも履歴も作れない、velstora の別の書き込みが\n"
    "     数秒たってもファイルを使っている）、履歴の世代が読めないか壊れている\n"
    "\n"
    "set と restore は、書き込むあいだ velstora 自身のロックをファイルのフォルダーにかけ、\n"
    "velstora の書き込み同士が重ならないようにします。ゲームはロックを使いません。\n";
// After HelpTailText: what standard output and error are written in on this system.

}  // namespace velstora::cli
