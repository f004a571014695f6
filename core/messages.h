#pragma once

// What the editor core says to the player, in one place. "%s" stands for a name, put in
// literally (velstora::SubstituteArg); a text with two values is two texts put side by side.
namespace velstora {

// The history of a save.
inline constexpr const char* NoDataFolderText =
    "履歴を置くフォルダが分かりません (HOME も XDG_DATA_HOME も設定されていません)。";
inline constexpr const char* SaveNotFoundText = "ﾌｧｲﾙ %s の場所を確かめられません。";
inline constexpr const char* SaveUnreadableText =
    "ﾌｧｲﾙ %s を読めないため、履歴に残せませんでした。";
inline constexpr const char* FolderRefusedText =
    "履歴のフォルダ %s は使えません (リンクか、フォルダでないか、他のユーザーのものです)。";
inline constexpr const char* FolderUnreadableText = "履歴のフォルダ %s を読めません。";
inline constexpr const char* NotKeptText = "今のﾌｧｲﾙを履歴のフォルダ %s に残せませんでした";
inline constexpr const char* DiskFullReasonText = " (ディスクがいっぱいです)。";
inline constexpr const char* NoPermissionReasonText = " (書き込む権限がありません)。";
inline constexpr const char* OtherReasonText = "。";
inline constexpr const char* GenerationUnreadableText = "履歴の %s を読めません。";
inline constexpr const char* GenerationDamagedText = "履歴の %s は残した時と内容が違います。";
inline constexpr const char* NoSuchGenerationText = "履歴に番号 %s はありません。";
inline constexpr const char* NoHistoryText = "ﾌｧｲﾙ %s の履歴はまだありません。";

}  // namespace velstora
