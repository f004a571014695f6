#pragma once

// The texts the controls and dialogs of this layer show or give to screen readers; values go in
// through SubstituteArg.
namespace velstora::texts {

inline constexpr const char* HelpViewerTitle = "ヘルプ";
inline constexpr const char* HelpFileMissing = "ヘルプ ファイル「%s」が見つかりません。";
inline constexpr const char* HelpFileUnreadable = "ヘルプ ファイル「%s」を開けません。";

// The up/down buttons' names, read after the name of the box they step.
inline constexpr const char* StepUpName = "増やす";
inline constexpr const char* StepDownName = "減らす";

// The file dialog's columns.
inline constexpr const char* FolderType = "フォルダー";
inline constexpr const char* FileType = "ファイル";
inline constexpr const char* SuffixFileType = "%s ファイル";  // the suffix in capitals
inline constexpr const char* SizeInKilobytes = "%s KB";       // whole kilobytes, rounded up
inline constexpr const char* DateFormat = "yyyy/MM/dd HH:mm";

}  // namespace velstora::texts
