#pragma once

// What the editor core says to a player, in one place; the window and velstora-cli show these
// texts as they stand. "%s" stands for one name or text, put in literally (SubstituteArg); where a
// text has two, the one that cannot hold "%s" itself goes first.
namespace velstora {

// The refusal of a file that ends before the last record.
inline constexpr const char* TooShortForSaveText =
    "ファイル %s は短すぎるため、セーブデータとして読み込めません。";
// The refusal of a file larger than any save can be.
inline constexpr const char* TooLargeForSaveText =
    "ファイル %s は大きすぎるため、セーブデータとして読み込めません。";
inline constexpr const char* ChangedWhileReadingText =
    "ファイル %s は読み込み中に変更されました。もう一度実行して下さい。";
inline constexpr const char* NotReadText =
    "ファイル %s は読み込まれていないため、書き込みませんでした。";

inline constexpr const char* WrittenText = "データを書き換えました。";
inline constexpr const char* ChangedSinceReadText =
    "ファイル %s は読み込んだ後に変更されたため、書き込みませんでした。";
inline constexpr const char* ChangedSinceReadQuestion =
    "ファイル %s は読み込んだ後で変更されています。\n書き込むと、その変更は失われます。"
    "書き込みますか？";
inline constexpr const char* NoBackUpText =
    "バックアップ %s を作成できなかったため、書き込みませんでした。";
inline constexpr const char* NoBackUpQuestion =
    "バックアップ %s を作成できませんでした。\n書き込むと、今のファイルの内容はどこにも残りません。"
    "バックアップなしで書き込みますか？";
inline constexpr const char* BusyText =
    "ファイル %s は velstora の別の書き込みが使っているため、書き込みませんでした。"
    "しばらくしてからもう一度実行して下さい。";

inline constexpr const char* RestoredText = "ファイル %s とバックアップを入れ替えました。";
inline constexpr const char* NoBackUpFileText = "バックアップ %s がありません。";
inline constexpr const char* SameAsBackUpText = "ファイル %s はそれ自身のバックアップです。";
inline constexpr const char* LinkRefusedText =
    "%s はシンボリックリンクのため、入れ替えませんでした。";
inline constexpr const char* NotAFileText =
    "%s は通常のファイルではないため、入れ替えませんでした。";
inline constexpr const char* ReadOnlyText = "%s は読み取り専用のため、入れ替えませんでした。";
inline constexpr const char* ExchangeFailedText =
    "ファイル %s とバックアップを入れ替えられませんでした。";
inline constexpr const char* ExchangeUnconfirmedText =
    "ファイル %s とバックアップを入れ替えましたが、ディスクへの書き込みを確認できませんでした。";
// A third name: where the file's content waits while the two names change places.
inline constexpr const char* SwapFinishedText =
    "前回途中で終わった入れ替えを最後まで行いました（%s をバックアップに戻しました）。";
inline constexpr const char* SwapRemovedText =
    "前回途中で終わった入れ替えの残り %s を削除しました（ファイルの内容の写しでした）。";
inline constexpr const char* SwapUnknownText =
    "前回の入れ替えが途中で終わっています。%s にはファイルともバックアップとも違う内容があり、"
    "入れ替える前のファイルの唯一の写しかもしれません。中身を確かめ、別の名前で残すか削除してから、"
    "もう一度実行して下さい。";
inline constexpr const char* SwapKeptText = "入れ替える前のファイルの内容は %s に残っています。";
inline constexpr const char* SwapNotRemovedText = "%s を削除できませんでした。";
inline constexpr const char* UndoFailedText =
    "入れ替えの途中で他のプログラムがﾌｧｲﾙを変えたため元に戻そうとしましたが、戻せませんでした。"
    "ﾌｧｲﾙ %s とバックアップの中身を確かめて下さい。";
// Another program's write in the moment between the last check and the write itself.
inline constexpr const char* OvertakenKeptText =
    "書き込む直前に他のプログラムがﾌｧｲﾙを変更していました。その内容は履歴に残しました (番号 %s)。";
inline constexpr const char* OvertakenLostText =
    "書き込む直前に他のプログラムがﾌｧｲﾙを変更していましたが、その内容を履歴に残せませんでした。";
// The history of a save.
inline constexpr const char* NoDataFolderText =
    "履歴を置くフォルダーが分かりません（HOME も XDG_DATA_HOME も設定されていません）。";
inline constexpr const char* SaveNotFoundText = "ファイル %s の場所を確かめられません。";
inline constexpr const char* SaveUnreadableText =
    "ファイル %s を読めないため、履歴に残せませんでした。";
inline constexpr const char* FolderRefusedText =
    "履歴のフォルダー %s は使えません（リンクか、フォルダーでないか、他のユーザーのものです）。";
inline constexpr const char* FolderUnreadableText = "履歴のフォルダー %s を読めません。";
inline constexpr const char* NotKeptText = "今のファイルを履歴のフォルダー %s に残せませんでした。";
inline constexpr const char* NotKeptDiskFullText =
    "今のファイルを履歴のフォルダー %s に残せませんでした（ディスクがいっぱいです）。";
inline constexpr const char* NotKeptNoPermissionText =
    "今のファイルを履歴のフォルダー %s に残せませんでした（書き込む権限がありません）。";
inline constexpr const char* GenerationUnreadableText = "履歴の %s を読めません。";
inline constexpr const char* GenerationDamagedText = "履歴の %s は残した時と内容が違います。";
inline constexpr const char* NoSuchGenerationText = "履歴に番号 %s はありません。";
inline constexpr const char* NoHistoryText = "ファイル %s の履歴はまだありません。";
// Beside a write that had the history's copy alone, and a restore from the history.
inline constexpr const char* BackUpNotMadeText = "バックアップ %s を作成できませんでした。";
inline constexpr const char* KeptInHistoryText =
    "書き込む前のファイルは履歴に残しました（番号 %s）。";
// The number comes first: a file's name may itself hold "%s".
inline constexpr const char* RestoredGenerationText =
    "履歴の番号 %s の内容に、ファイル %s を戻しました。";
inline constexpr const char* UndoRestoreText = "戻す前のファイルは履歴に残しました（番号 %s）。";

// The character sheet's captions, and the tab captions in character order.
inline constexpr const char* LeadershipCaption = "統制率";
inline constexpr const char* SeamanshipCaption = "航海術";
inline constexpr const char* KnowledgeCaption = "知識";
inline constexpr const char* IntuitionCaption = "直感";
inline constexpr const char* CourageCaption = "勇気";
inline constexpr const char* SwordplayCaption = "剣技";
inline constexpr const char* CharmCaption = "魅力";
inline constexpr const char* NavigationLevelCaption = "航海ﾚﾍﾞﾙ";
inline constexpr const char* BattleLevelCaption = "戦術ﾚﾍﾞﾙ";
inline constexpr const char* JoaoCaption = "ジョアン";
inline constexpr const char* CatalinaCaption = "カタリーナ";
inline constexpr const char* OttoCaption = "オットー";
inline constexpr const char* ErnestoCaption = "エルネスト";
inline constexpr const char* PietroCaption = "ピエトロ";
inline constexpr const char* AlCaption = "アル";

}  // namespace velstora
